#!/usr/bin/env bash
# End to end in a real window: a folder is dragged from another X client
# onto FileList, then "Extract All Lines Containing This Text:" runs over
# what the drop added. The folder holds files of several extensions, a "~"
# file and a writable dot-file; only the taken files may give rows.
#
#   drop_folder_e2e.sh PLINTHOR_BINARY DRAG_SOURCE_BINARY OUT_DIR
set -euo pipefail
app=$1
source_app=$2
out=$3
mkdir -p "$out"
. "$(dirname "${BASH_SOURCE[0]}")/../e2e"/x_session.sh plinthor-drop-e2e

docs="$work/Dropped docs"
mkdir -p "$docs/sub"
printf '{\\rtf1\\ansi Apple pie\\par Banana bread}' >"$docs/a.rtf"
printf '{\\rtf1\\ansi Cherry\\par apple notes in a .txt file}' >"$docs/notes.txt"
printf '{\\rtf1\\ansi Crab apple from below}' >"$docs/sub/b.rtf"
printf '{\\rtf1\\ansi apple in a lock file}' >"$docs/~lock.rtf"
printf '{\\rtf1\\ansi apple in a writable dot-file}' >"$docs/.hidden.rtf"

"$app" >"$work/app.log" 2>&1 &
pids+=($!)
timeout 20 xdotool search --sync --name '^Plinthor$' >/dev/null
# No window manager runs: the main window sits at 0,0, the source beside it.
"$source_app" 700 100 "$docs" >"$work/source.log" 2>&1 &
pids+=($!)
timeout 20 xdotool search --sync --name '^Plinthor drag source$' >/dev/null
sleep 0.5

# Positions from the designed layout (twips / 15 at 96 dpi).
xdotool mousemove 780 140 mousedown 1
for x in 700 600 500 400 300; do xdotool mousemove --sync "$x" 60; sleep 0.1; done
xdotool mousemove 268 58
sleep 0.3
xdotool mouseup 1
for _ in $(seq 50); do grep -q '^drop ' "$work/source.log" && break; sleep 0.1; done

xdotool mousemove 416 368 click 1   # Text1
xdotool type --delay 15 'APPLE'
xdotool mousemove 152 368 click 1   # Extract All Lines Containing This Text:
for _ in $(seq 100); do [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] && break; sleep 0.1; done

expected=$(printf '%s\n' "Apple pie" "apple notes in a .txt file" "Crab apple from below")
actual=$(cat "$PLINTHOR_TEST_DUMP_RESULTS" 2>/dev/null || true)
status=0
if ! grep -qx 'drop accepted' "$work/source.log"; then
    echo "the window did not accept the drop:"; cat "$work/source.log"
    status=1
fi
if [ "$actual" != "$expected" ]; then
    echo "rows differ"; echo "expected:"; echo "$expected"; echo "actual:"; echo "$actual"
    status=1
fi
import -window root -crop 536x768+0+0 "$out/drop-folder.png"
echo "screenshot: $out/drop-folder.png"
[ $status -eq 0 ] || { echo "--- program output"; cat "$work/app.log"; }
exit $status
