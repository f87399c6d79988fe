#!/usr/bin/env bash
# The Windows window under Wine, once, as a new user meets it: it starts on
# a virtual display with a window manager, loads the sample files, ticks
# "Remove duplicate results", runs "Extract All Lines" and shows rows with
# no error box; its settings are then in the registry. The screenshot of the
# window after the run and the registry keys it wrote are left in OUT_DIR
# (window-smoke.png, window-smoke-registry.txt).
#
#   window_smoke_test.sh PLINTHOR_E2E_WINDOW.exe OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
app=$(realpath "$1")
out=$2
mkdir -p "$out"
run=("$root/scripts/wine-run.sh")
# A prefix of its own, whose Wine processes start on this test's display:
# in the test run's prefix they may have started without one.
export PLINTHOR_WINEPREFIX=${PLINTHOR_WINEPREFIX:-$root/build/wine-prefix}-window
export WINEPREFIX=$PLINTHOR_WINEPREFIX

work=$(mktemp -d -t plinthor-window-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
export PLINTHOR_TEST_DUMP_RESULTS="$work/rows.txt"
export PLINTHOR_TEST_DUMP_LAYOUT="$work/layout.txt"

status=0
fail() { echo "FAILED: $*"; status=1; }

# The settings a run leaves, and only those: none from an earlier run.
"${run[@]}" reg delete 'HKCU\Software\Tarnwick' /f >/dev/null 2>&1 || true

started=$EPOCHREALTIME
"${run[@]}" "$app" >"$work/app.log" 2>&1 &
pids+=($!)
if ! window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Plinthor$' | head -n1); then
    echo "FAILED: no window within 60 s"
    cat "$work/app.log"
    exit 1
fi
shown=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
echo "the window is up $shown s after the start"
for _ in $(seq 100); do [ -s "$PLINTHOR_TEST_DUMP_LAYOUT" ] && break; sleep 0.1; done
# Where the window put each control, whatever its size on this screen.
click() {  # objectName
    local x y
    read -r x y < <(awk -v name="$1" '$1 == name { print $2, $3 }' "$PLINTHOR_TEST_DUMP_LAYOUT")
    [ -n "$x" ] || { fail "no control $1 in the window"; return; }
    xdotool mousemove "$x" "$y" click 1
}

click PushButton23                  # Load Sample/Example Files
sleep 1.5
xdotool key Escape                  # "open the folder?" No
sleep 0.5
click Check1                        # Remove duplicate results
sleep 0.3
click PushButton13                  # Extract All Lines
for _ in $(seq 150); do [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] && break; sleep 0.1; done
rows=$(wc -l <"$PLINTHOR_TEST_DUMP_RESULTS" 2>/dev/null || echo 0)
[ "$rows" -gt 10 ] || fail "Extract All Lines gave $rows rows"
grep -qxF 'Subject: Mooring invoice 2024-0117 and the spring berth plan' "$PLINTHOR_TEST_DUMP_RESULTS" ||
    fail "the harbour letter's subject is not among the rows"
[ "$(sort "$PLINTHOR_TEST_DUMP_RESULTS" | uniq -d | wc -l)" -eq 0 ] || fail "rows repeat with Remove duplicate results"
if xdotool search --onlyvisible --name '^Application Error$' >/dev/null 2>&1; then fail "an error box is up"; fi
echo "Extract All Lines on the samples: $rows rows"
sleep 0.5
# The window with its frame, as the window manager shows it.
frame=$(xwininfo -id "$window" -tree | awk '/Parent window id:/ { print $4; exit }')
import -window "${frame:-$window}" "$out/window-smoke.png"

# Every setting is written when it changes, so they are in the registry
# while the window is still open.
"${run[@]}" reg query 'HKCU\Software\Tarnwick\Plinthor' /s 2>/dev/null | tr -d '\r' >"$out/window-smoke-registry.txt" || true
iconv -c -f CP1252 -t UTF-8 "$out/window-smoke-registry.txt" || true
LC_ALL=C grep -aq 'Check1[[:space:]]*REG_SZ[[:space:]]*1$' "$out/window-smoke-registry.txt" ||
    fail "Remove duplicate results (Check1) is not 1 in the registry"
LC_ALL=C grep -aq 'Snapshot[[:space:]]*REG_SZ[[:space:]]*[^[:space:]]' "$out/window-smoke-registry.txt" ||
    fail "the sample record (Snapshot) is not in the registry"

[ $status -eq 0 ] || { echo "--- program output"; cat "$work/app.log"; }
exit $status
