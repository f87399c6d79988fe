#!/usr/bin/env bash
# Runs a program of the Windows build under Wine: wine-run.sh PROGRAM.exe [ARGUMENT...]
#
# The build's test programs and the comparison scripts start every Windows
# program through this script (CMake's emulator for the windows-release
# preset). It finds the DLLs in the prefix they were built against, so the
# build tree needs no copies, and it keeps Wine quiet and out of the way:
# - WINEPREFIX: PLINTHOR_WINEPREFIX, else build/wine-prefix of this project.
#   It is made on first use (under a lock: tests start in parallel); a run
#   that wants a fresh one removes the folder first (scripts/test-windows.sh).
# - a persistent wineserver is started with its output on /dev/null: a server
#   started by the program itself would hold the caller's pipe open for about
#   3 s after the program ended, and every captured run would wait for it.
# - no Mono or Gecko prompts, no debug channels (PLINTHOR_WINEDEBUG names some).
set -euo pipefail

project=$(cd "$(dirname "$0")/.." && pwd)
root=${PLINTHOR_WINQT_ROOT:-/opt/plinthor-winqt}
export WINEPREFIX=${PLINTHOR_WINEPREFIX:-$project/build/wine-prefix}
export WINEDEBUG=${PLINTHOR_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# The DLLs of a program in the build tree, where they were built (Z: is the
# root of this machine's file system in every Wine prefix); Qt finds its
# plugins beside Qt6Core.dll. A packaged program brings its own DLLs:
# PLINTHOR_WINE_OWN_DLLS=1 runs it with none of these, so a missing one shows.
# (No QT_ variable reaches a program under Wine.)
if [ "${PLINTHOR_WINE_OWN_DLLS:-0}" != 1 ]; then
    windows_path() { printf 'Z:%s' "${1//\//\\}"; }
    dll_folders=("$root/qt6-mingw/bin" "$root/deps-mingw/bin" /usr/lib/gcc/x86_64-w64-mingw32/12-posix
                 /usr/x86_64-w64-mingw32/lib)
    winepath=
    for folder in "${dll_folders[@]}"; do winepath+="${winepath:+;}$(windows_path "$folder")"; done
    export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"
fi

if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/.plinthor-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.plinthor-ready" ]; then
            wineboot -i </dev/null >/dev/null 2>&1
            # A leading dot hides no file on Windows; Wine hides them by default.
            wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f </dev/null >/dev/null 2>&1
            # Windows' Arial, as its metric-compatible stand-in on this machine.
            wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f \
                </dev/null >/dev/null 2>&1
            wineserver -w
            touch "$WINEPREFIX/.plinthor-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
# A server this starts also starts Wine's own services (services.exe,
# winedevice.exe, ...), which would inherit the program's standard output:
# they are started here first, with nothing to inherit. A server already
# running says so and nothing changes.
if wineserver -p 60 </dev/null >/dev/null 2>&1; then
    wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi

exec wine "$@"
