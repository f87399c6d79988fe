#!/usr/bin/env bash
# The two Windows packages as a user meets them, under Wine in a prefix of
# their own:
# - the portable zip, unpacked anywhere: both programs run with only the
#   DLLs and plugins it brings;
# - the installer, run silently (/S) without administrator rights: the
#   files, the Start-menu entry and "Open with" for .rtf are in place and
#   the default program for .rtf is left as it was; the installed programs
#   start; the uninstaller (/S) removes every file and key it installed and
#   keeps the user's settings, unless given /REMOVESETTINGS.
#
#   packages_test.sh Plinthor-<version>-win64.zip Plinthor-<version>-setup.exe
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
zip=$(realpath "$1")
setup=$(realpath "$2")
work=$(mktemp -d -t plinthor-packages-XXXXXX)
export PLINTHOR_WINEPREFIX=$work/prefix
export WINEPREFIX=$PLINTHOR_WINEPREFIX
export PLINTHOR_WINE_OWN_DLLS=1
run() { "$root/scripts/wine-run.sh" "$@"; }
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

status=0
fail() { echo "FAILED: $*"; status=1; }
subject='{"line":13,"text":"Subject: Mooring invoice 2024-0117 and the spring berth plan"}'

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)

# The window of `exe` comes up; it is closed again.
window_starts() {  # exe what
    # The runner becomes the program (exec), so this is the program's process.
    "$root/scripts/wine-run.sh" "$1" >"$work/window.log" 2>&1 &
    local pid=$!
    if timeout 60 xdotool search --sync --onlyvisible --name '^Plinthor$' >/dev/null; then
        echo "$2: the window is up"
    else
        fail "$2: no window"
        cat "$work/window.log"
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# --- the portable zip
mkdir -p "$work/portable"
unzip -q "$zip" -d "$work/portable"
folder=$(find "$work/portable" -mindepth 1 -maxdepth 1 -type d)
lines=$(cd "$folder" && run ./plinthor-batch.exe --format jsonl 'Samples\harbour-letter.rtf' | tr -d '\r')
grep -qxF "$subject" <<<"$lines" || fail "the portable plinthor-batch.exe gave: $lines"
window_starts "$folder/plinthor.exe" "portable"

# --- the installer
users=$WINEPREFIX/drive_c/users/$(id -un)
installed=$users/AppData/Local/Programs/Plinthor
shortcut="$users/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Plinthor.lnk"
reg_value() { run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
# Another program is the default for .rtf, and stays so.
run reg add 'HKCU\Software\Classes\.rtf' /ve /d 'WordPad.Document.1' /f >/dev/null
before=$(cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -print | sort)

install_silently() {
    run "$setup" /S
    [ -f "$installed/plinthor.exe" ] && [ -f "$installed/platforms/qwindows.dll" ] &&
        [ -f "$installed/Samples/harbour-letter.rtf" ] && [ -f "$installed/uninstall.exe" ] ||
        fail "not installed into $installed: $(ls "$installed" 2>&1)"
}
install_silently
echo "installed: $(find "$installed" -type f | wc -l) files, $(du -sh "$installed" | cut -f1)"
[ -f "$shortcut" ] || fail "no Start-menu entry"
run reg query 'HKCU\Software\Classes\.rtf\OpenWithProgids' /v Plinthor.rtf >/dev/null 2>&1 ||
    fail "Plinthor is not offered for .rtf"
[ "$(reg_value 'HKCU\Software\Classes\.rtf' '(Default)')" = "WordPad.Document.1" ] ||
    [ "$(run reg query 'HKCU\Software\Classes\.rtf' /ve 2>/dev/null | tr -d '\r' | grep -c WordPad.Document.1)" -eq 1 ] ||
    fail "the default program for .rtf changed"
[ -n "$(reg_value 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plinthor' DisplayName)" ] ||
    fail "no uninstall entry"

# Started once: the batch on an installed sample, and the window, which
# writes its settings at its first start.
lines=$(run "$installed/plinthor-batch.exe" --format jsonl "$installed/Samples/harbour-letter.rtf" | tr -d '\r')
grep -qxF "$subject" <<<"$lines" || fail "the installed plinthor-batch.exe gave: $lines"
window_starts "$installed/plinthor.exe" "installed"
run reg query 'HKCU\Software\Tarnwick\Plinthor' /s >/dev/null 2>&1 || fail "the window kept no settings"

uninstall_silently() {  # [/REMOVESETTINGS]
    run "$installed/uninstall.exe" /S "$@"
    # The uninstaller goes on in a copy of itself in the temporary folder;
    # it is done when the folder it emptied is gone.
    for _ in $(seq 300); do [ -e "$installed" ] || break; sleep 0.1; done
    sleep 0.5
}
uninstall_silently
after=$(cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -print | sort)
left=$(comm -13 <(echo "$before") <(echo "$after") | grep -v '^\./users/[^/]*/AppData/Local/Tarnwick' || true)
[ -z "$left" ] || fail "the uninstaller left: $left"
for key in 'HKCU\Software\Classes\Plinthor.rtf' 'HKCU\Software\Classes\Applications\plinthor.exe' \
           'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plinthor'; do
    if run reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left $key"; fi
done
if run reg query 'HKCU\Software\Classes\.rtf\OpenWithProgids' /v Plinthor.rtf >/dev/null 2>&1; then
    fail "the uninstaller left Plinthor in Open with"
fi
run reg query 'HKCU\Software\Classes\.rtf' /ve 2>/dev/null | grep -q WordPad.Document.1 || fail "the default for .rtf is gone"
run reg query 'HKCU\Software\Tarnwick\Plinthor' /s >/dev/null 2>&1 || fail "the uninstaller removed the settings unasked"
echo "uninstalled: no file left, the settings kept"

install_silently
uninstall_silently /REMOVESETTINGS
if run reg query 'HKCU\Software\Tarnwick\Plinthor' >/dev/null 2>&1; then fail "/REMOVESETTINGS kept the settings"; fi
[ ! -e "$installed" ] || fail "the second uninstall left $installed"
echo "uninstalled with /REMOVESETTINGS: the settings are gone too"

exit $status
