#!/usr/bin/env bash
# End to end in a real window, as a new user's first minutes: with a fresh
# settings folder the sample files are loaded and each of the six modes is
# run on them, with the texts the samples' readme suggests; every run gives
# rows and no error box. Then the window is made as small as a laptop's
# screen allows (1366 x 680): the bottom buttons are still there to click;
# and widened: the results' last column takes the room. A screenshot of the
# small window is left in OUT_DIR.
#
#   samples_e2e.sh PLINTHOR_E2E_WINDOW OUT_DIR
set -euo pipefail
app=$(realpath "$1")
out=$2
mkdir -p "$out"
. "$(dirname "${BASH_SOURCE[0]}")"/x_session.sh plinthor-samples-e2e

"$app" >"$work/app.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Plinthor$' | head -n1)
sleep 0.5

status=0
fail() { echo "FAILED: $*"; status=1; }
click() { xdotool mousemove "$1" "$2" click 1; }
# Waits for the rows of the next run; fails when no rows come or an error
# box is up.
run_gives_rows() {  # what
    for _ in $(seq 100); do [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] && break; sleep 0.1; done
    [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] || fail "$1: no rows"
    if xdotool search --name '^Application Error$' >/dev/null 2>&1; then
        fail "$1: an error box"
        xdotool key Return
    fi
    echo "$1: $(wc -l <"$PLINTHOR_TEST_DUMP_RESULTS") rows"
    rm -f "$PLINTHOR_TEST_DUMP_RESULTS"
}
type_into() {  # x y text
    xdotool mousemove "$1" "$2" click 1 key ctrl+a
    xdotool type --delay 10 "$3"
}

# Positions from the designed layout (twips / 15 at 96 dpi); no window
# manager runs, so windows sit at 0,0 and boxes take the keyboard.
click 400 230                       # Load Sample/Example Files
sleep 0.7
xdotool key Escape                  # "open the folder?" No
sleep 0.3

click 268 335                       # Extract All Lines
run_gives_rows "all lines"
type_into 416 368 'invoice'; click 152 368     # Extract All Lines Containing This Text:
run_gives_rows "containing"
type_into 416 402 'invoice'; click 152 402     # Extract All Lines Not Contain. This Text:
run_gives_rows "not containing"
type_into 416 435 '1,3,4'; click 188 435       # Extract Lines By Number:
run_gives_rows "by number"

click 304 468                       # Extract Between X and Y (Repeatedly)
between=$(timeout 20 xdotool search --sync --onlyvisible --name '^Extract Between X and Y' | head -n1)
sleep 0.5
xdotool mousemove --window "$between" 268 69 click 1;  xdotool type --delay 10 'remove='
xdotool mousemove --window "$between" 268 124 click 1; xdotool type --delay 10 ' target'
xdotool mousemove --window "$between" 136 166 click 1  # Start Extracting
run_gives_rows "between"
xdotool mousemove --window "$between" 404 166 click 1  # Close This Window
sleep 0.3

click 304 502                       # Extract Lines Containing These Text Sets
textset=$(timeout 20 xdotool search --sync --onlyvisible --name '^Extract Lines Containing These Text Sets' | head -n1)
sleep 0.5
for item in i width misery; do
    xdotool mousemove --window "$textset" 136 112 click 1  # Add Item
    sleep 0.5
    xdotool type --delay 10 "$item"
    xdotool key Return
    sleep 0.3
done
xdotool mousemove --window "$textset" 268 179 click 1      # Start Extracting
run_gives_rows "text set"

# As small as a laptop allows: every button is on the window and works.
xdotool windowsize "$window" 1366 680
sleep 0.7
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$HEIGHT" -eq 680 ] || fail "the window is $WIDTH x $HEIGHT, not 1366 x 680"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/small-window.png"
# "Remove Results Not Containing X", bottom right: its box asks for a text.
boxes_before=$(xdotool search --onlyvisible --name '^Plinthor$' | wc -l)
click 1022 658
sleep 0.7
boxes_after=$(xdotool search --onlyvisible --name '^Plinthor$' | wc -l)
[ "$boxes_after" -gt "$boxes_before" ] || fail "the bottom right button gave no box at 1366 x 680"
xdotool key Escape
sleep 0.3

# A run in the wide window: the results' last column fills the list.
click 268 $((335 - 44))             # Extract All Lines (moved up by half of the 88 rows given up)
run_gives_rows "all lines, wide window"
read -r column viewport <"$PLINTHOR_TEST_DUMP_RESULTS.width"
[ "$column" -ge $((viewport - 2)) ] || fail "the last column is $column of $viewport pixels"
[ "$viewport" -gt 1000 ] || fail "the results list is only $viewport pixels wide"

# Started with paths, as a file manager's "Open with" starts it: a file and
# a folder's RTF files are in FileList at once.
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
mkdir -p "$work/opened/sub"
printf '{\\rtf1\\ansi from the file}' >"$work/opened-file.rtf"
printf '{\\rtf1\\ansi from the folder}' >"$work/opened/sub/in-folder.rtf"
printf 'not taken' >"$work/opened/notes.txt"
(cd "$work" && "$app" opened-file.rtf opened >"$work/app2.log" 2>&1) &
pids+=($!)
timeout 20 xdotool search --sync --name '^Plinthor$' >/dev/null
sleep 0.7
# It opens at the size it was left at, 1366 x 680.
click 268 $((335 - 44))             # Extract All Lines
for _ in $(seq 100); do [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] && break; sleep 0.1; done
expected=$(printf '%s\n' "from the file" "from the folder")
actual=$(cat "$PLINTHOR_TEST_DUMP_RESULTS" 2>/dev/null || true)
[ "$actual" = "$expected" ] || fail "started with paths, the rows were: $actual"

[ $status -eq 0 ] || { echo "--- program output"; cat "$work/app.log"; }
exit $status
