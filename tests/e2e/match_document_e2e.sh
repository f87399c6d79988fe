#!/usr/bin/env bash
# End to end in a real window: a user ticks "Match case", picks "Whole words"
# in "Match:", types a text and clicks "Extract All Lines Containing This
# Text:"; only the whole words of that case come. Then a click on a result
# row and Enter open the document window, which shows the row's line, marked
# and in sight, with the hits; F3 goes to the next hit. Screenshots of both
# windows are left in OUT_DIR.
#
#   match_document_e2e.sh PLINTHOR_BINARY OUT_DIR
set -euo pipefail
app=$1
out=$2
mkdir -p "$out"
. "$(dirname "${BASH_SOURCE[0]}")"/x_session.sh plinthor-match-e2e

# 400 lines; "Apple" (a whole word, this case) on lines 7 and 350, other
# forms of it elsewhere.
{
    printf '{\\rtf1\\ansi '
    for i in $(seq 1 400); do
        case $i in
            7 | 350) text="line $i Apple harvest" ;;
            20) text="line $i apple lower case" ;;
            30) text="line $i Apples plural" ;;
            40) text="line $i Pineapple inside" ;;
            *) text="line $i" ;;
        esac
        printf '%s\\par ' "$text"
    done
    printf '}'
} >"$work/orchard.rtf"

"$app" "$work/orchard.rtf" >"$work/app.log" 2>&1 &
pids+=($!)
window=$(timeout 20 xdotool search --sync --name '^Plinthor$' | head -n1)

# Positions from the designed layout (twips / 15 at 96 dpi); no window
# manager runs, so the window sits at 0,0.
click() { xdotool mousemove "$1" "$2" click 1; }
click 334 275                      # the box of "Match case"
click 448 298                      # "Match:", which opens its list
sleep 0.5
xdotool key Down Return            # Plain text -> Whole words
sleep 0.3
click 416 368                      # the text box of the containing mode
xdotool type --delay 15 'Apple'
click 152 368                      # Extract All Lines Containing This Text:
for _ in $(seq 100); do [ -s "$PLINTHOR_TEST_DUMP_RESULTS" ] && break; sleep 0.1; done

status=0
expected=$(printf '%s\n' "line 7 Apple harvest" "line 350 Apple harvest")
actual=$(cat "$PLINTHOR_TEST_DUMP_RESULTS" 2>/dev/null || true)
if [ "$actual" != "$expected" ]; then
    echo "rows differ"; echo "expected:"; echo "$expected"; echo "actual:"; echo "$actual"
    status=1
fi
conf=$XDG_CONFIG_HOME/Tarnwick/Plinthor.conf
if ! grep -qx 'Check15=1' "$conf" || ! grep -qx 'Combo2=1' "$conf"; then
    echo "the settings file does not hold Check15=1 and Combo2=1:"; cat "$conf" || true
    status=1
fi
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/match-main-window.png"

# The second row (line 350), then Enter.
click 100 603
xdotool key Return
document=$PLINTHOR_TEST_DUMP_RESULTS.document
for _ in $(seq 150); do grep -q '^marked=350$' "$document" 2>/dev/null && break; sleep 0.1; done
value() { grep -m1 "^$1=" "$document" | cut -d= -f2-; }
if [ "$(value marked)" != 350 ] || [ "$(value in_sight)" != 1 ] || [ "$(value visible)" != 1 ] ||
    [ "$(value marked_text)" != "line 350 Apple harvest" ] || [ "$(value hits)" != 2 ]; then
    echo "the document window does not show line 350 with its two hits:"; cat "$document" 2>/dev/null || true
    status=1
fi
sleep 0.3
docwin=$(xdotool search --onlyvisible --name 'orchard.rtf' | head -n1)
if [ -n "$docwin" ]; then
    eval "$(xdotool getwindowgeometry --shell "$docwin")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/document-window.png"
    echo "screenshots: $out/match-main-window.png $out/document-window.png"
    # F3 from the marked line: its own hit (the second), then round to the first.
    xdotool windowfocus --sync "$docwin"
    xdotool key F3
    sleep 0.2
    xdotool key F3
    for _ in $(seq 50); do [ "$(value current_hit)" = 0 ] && break; sleep 0.1; done
    if [ "$(value current_hit)" != 0 ]; then
        echo "F3 twice did not reach the first hit:"; cat "$document"
        status=1
    fi
else
    echo "no document window titled after orchard.rtf"
    status=1
fi
[ $status -eq 0 ] || { echo "--- program output"; cat "$work/app.log"; }
exit $status
