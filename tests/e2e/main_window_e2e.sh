#!/usr/bin/env bash
# End to end in a real window: a user adds two RTF files through the real
# open dialog (typing the path), ticks "Show source filename next to
# extracted text", clicks "Extract All Lines", and gets the rows; the option
# is in the settings file. Then the between-X-and-Y window extracts the
# pieces between two texts into the main window. A screenshot of the main
# window after the first run is left in OUT_DIR.
#
#   main_window_e2e.sh PLINTHOR_BINARY OUT_DIR
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
. "$(dirname "${BASH_SOURCE[0]}")"/x_session.sh plinthor-e2e

mkdir -p "$work/docs"
printf '{\\rtf1\\ansi First line\\par Zweite Zeile: gr\\'"'"'fc\\'"'"'dfe}' >"$work/docs/one.rtf"
printf '{\\rtf1\\ansi {\\b bold} third}' >"$work/docs/two.rtf"

"$app" >"$work/app.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Plinthor$' | head -n1)

# Positions from the designed layout (twips / 15 at 96 dpi); no window
# manager runs, so the window sits at 0,0.
click() { xdotool mousemove "$1" "$2" click 1; }
click 70 129                       # Add RTF Files
timeout 20 xdotool search --sync --name 'Add File' >/dev/null
sleep 0.5
xdotool type --delay 15 "$work/docs/"
xdotool key Return
sleep 0.5
xdotool type --delay 15 '"one.rtf" "two.rtf"'
xdotool key Return
sleep 0.5
click 30 275                       # Show source filename next to extracted text
click 268 335                      # Extract All Lines
for _ in $(seq 100); do [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] && break; sleep 0.1; done

expected=$(printf '%s\t%s\n' "$work/docs/one.rtf" "First line" "$work/docs/one.rtf" "Zweite Zeile: grüße" \
    "$work/docs/two.rtf" "bold third")
actual=$(cat "$PLINTHOR_TEST_DUMP_RESULTS" 2>/dev/null || true)
status=0
if [ "$actual" != "$expected" ]; then
    echo "rows differ"; echo "expected:"; echo "$expected"; echo "actual:"; echo "$actual"
    status=1
fi
if ! grep -qx 'Check14=1' "$XDG_CONFIG_HOME/Tarnwick/Plinthor.conf"; then
    echo "the settings file does not hold Check14=1:"; cat "$XDG_CONFIG_HOME/Tarnwick/Plinthor.conf" || true
    status=1
fi

eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/main-window.png"
echo "screenshot: $out/main-window.png"

# "Extract Between X and Y (Repeatedly)" opens its window; X "z", Y "e".
rm -f "$PLINTHOR_TEST_DUMP_RESULTS"
click 304 468
between=$(timeout 20 xdotool search --sync --onlyvisible --name '^Extract Between X and Y' | head -n1)
sleep 0.5
in_between() { xdotool mousemove --window "$between" "$1" "$2" click 1; }
in_between 268 69                  # Start with (X)
xdotool type --delay 15 'z'
in_between 268 124                 # End with (Y)
xdotool type --delay 15 'e'
in_between 136 166                 # Start Extracting
for _ in $(seq 100); do [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] && break; sleep 0.1; done
# From a "z" of any case up to the next "e", then on after it: "Zw", "Z".
expected=$(printf '%s\t%s\n' "$work/docs/one.rtf" "Zw" "$work/docs/one.rtf" "Z")
actual=$(cat "$PLINTHOR_TEST_DUMP_RESULTS" 2>/dev/null || true)
if [ "$actual" != "$expected" ]; then
    echo "between-X-and-Y rows differ"; echo "expected:"; echo "$expected"; echo "actual:"; echo "$actual"
    status=1
fi
[ $status -eq 0 ] || { echo "--- program output"; cat "$work/app.log"; }
exit $status
