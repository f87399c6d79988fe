#!/usr/bin/env bash
# End to end on a laptop's screen: Xvfb at 1366 x 768 with a window manager
# (openbox), which frames and places every window as a desktop does.
#   1. The first start fits the screen: the frame is on it and the bottom
#      right button opens its box; a size the user chooses comes back at the
#      next start.
#   2. 500 files that are not RTF, "Do not show again during this run": the
#      summary fits the screen and its buttons are clicked with the mouse
#      (Copy List puts the whole list on the clipboard, OK closes it).
#   3. The boxes of the between-X-and-Y and text-set windows open over them.
#   4. A between-X-and-Y run over 30,000 files shows progress, stops within a
#      second of Esc, and closing the window during a run ends the program
#      within a second.
# Screenshots of the summary and of the run are left in OUT_DIR.
#
#   laptop_e2e.sh PLINTHOR_E2E_WINDOW OUT_DIR
set -euo pipefail
app=$(realpath "$1")
out=$2
mkdir -p "$out"
X_SCREEN=1366x768x24 X_WINDOW_MANAGER=openbox . "$(dirname "${BASH_SOURCE[0]}")"/x_session.sh plinthor-laptop-e2e
screen_height=768

status=0
fail() { echo "FAILED: $*"; status=1; }
now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }'; }
# Polls `command` every 50 ms for up to `seconds`; false when it never held.
wait_until() {  # seconds command...
    local tries
    tries=$(awk -v s="$1" 'BEGIN { print int(s * 20) }')
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
    return 1
}

# Where a window is: its inside (client) and its frame, in screen pixels:
# sets CX CY CW CH (inside) and FX FY FW FH (frame).
where() {  # window
    local info extents
    info=$(xwininfo -id "$1")
    CX=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    CY=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    CW=$(sed -n 's/^ *Width: *//p' <<<"$info")
    CH=$(sed -n 's/^ *Height: *//p' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    FX=$((CX - left)) FY=$((CY - top)) FW=$((CW + left + right)) FH=$((CH + top + bottom))
}
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '; }
# The visible windows titled `title` that are not in `known` (a list of ids).
new_window() {  # title known...
    local title=$1 w
    shift
    for w in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
        [[ " $* " == *" $w "* ]] || { echo "$w"; return 0; }
    done
    return 1
}
# Waits for a new window titled `title`, framed by the window manager.
await_window() {  # title known...
    local w
    for _ in $(seq 400); do
        if w=$(new_window "$@") && framed "$w"; then
            echo "$w"
            return 0
        fi
        sleep 0.05
    done
    return 1
}
# Clicks at x,y inside window w.
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
start_app() {  # arguments...
    "$app" "$@" >>"$work/app.log" 2>&1 &
    pid=$!
    pids+=($pid)
    main=$(await_window '^Plinthor$') || { fail "the window did not open"; exit 1; }
    where "$main"
    # The designed places move with the height the lists gave up: what lies
    # between the lists by half of it, what lies below them by all of it.
    half=$(((CH - 768) / 2))
}
stop_app() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
# The visible window `w` lies inside the screen.
on_screen() {  # window what
    where "$1"
    if [ "$FY" -lt 0 ] || [ $((FY + FH)) -gt $screen_height ] || [ "$FX" -lt 0 ] || [ $((FX + FW)) -gt 1366 ]; then
        fail "$2 is off the screen: frame ${FW}x${FH} at $FX,$FY"
        return 1
    fi
}

# ---------------------------------------------------------------- 1. first start
start_app
echo "first start: inside ${CW}x${CH}, frame ${FW}x${FH} at $FX,$FY"
on_screen "$main" "the main window at its first start"
[ "$CH" -le 768 ] || fail "the window opened ${CH} pixels tall"
# "Remove Results Not Containing X", bottom right, asks for a text.
click_in "$main" 400 $((CH - 21))
if box=$(await_window '^Plinthor$' "$main"); then
    xdotool key Escape
    wait_until 5 eval '! xdotool search --onlyvisible --name "^Plinthor$" 2>/dev/null | grep -qx "$box"' || true
else
    fail "the bottom right button gave no box"
fi
# A size the user chooses is kept for the next start.
xdotool windowsize "$main" 700 700
wait_until 10 grep -q 'Form1Size="700,700"' "$XDG_CONFIG_HOME/Tarnwick/Plinthor.conf" ||
    fail "the chosen size was not stored"
stop_app
start_app
[ "$CW" = 700 ] && [ "$CH" = 700 ] || fail "a later start opened at ${CW}x${CH}, not the chosen 700x700"
stop_app
rm -rf "$XDG_CONFIG_HOME"

# ---------------------------------------------------------------- 2. failure summary
mkdir -p "$work/bad"
for i in $(seq -w 1 500); do printf 'not rtf %s' "$i" >"$work/bad/bad-$i.rtf"; done
start_app "$work/bad"
click_in "$main" 268 $((335 + half))            # Extract All Lines
if error=$(await_window '^Application Error$'); then
    on_screen "$error" "the error box"
    xdotool key shift+Tab space Return           # "Do not show again during this run", OK
else
    fail "no error box for the first file"
fi
if summary=$(await_window '^Plinthor$' "$main"); then
    on_screen "$summary" "the failure summary" && echo "summary: frame ${FW}x${FH} at $FX,$FY"
    import -window root -crop "${FW}x${FH}+${FX}+${FY}" "$out/failure-summary.png"
    where "$summary"
    # The buttons sit at the bottom right, Copy List before OK: the first
    # thing a click hits from the middle rightwards is Copy List.
    printf '' | xclip -selection clipboard
    copied=0 closed=0
    for ((x = CW / 2; x < CW - 4; x += 6)); do
        click_in "$summary" "$x" $((CH - 20))
        if [ $copied -eq 0 ]; then
            if wait_until 0.2 eval '[ "$(xclip -o -selection clipboard 2>/dev/null | wc -l)" -eq 500 ]'; then
                copied=1
                x=$((x + 70))  # past Copy List
            fi
        elif wait_until 0.2 eval '! xdotool search --onlyvisible --name "^Plinthor$" 2>/dev/null | grep -qx "$summary"'; then
            closed=1
            break
        fi
    done
    [ $copied -eq 1 ] || fail "Copy List put no list of 500 files on the clipboard"
    [ $closed -eq 1 ] || { fail "OK did not close the summary"; xdotool key Return; }
    list=$(xclip -o -selection clipboard 2>/dev/null || true)
    [[ "${list%%$'\n'*}" == "$work/bad/bad-001.rtf: The file is not in Rich Text Format"* ]] ||
        fail "the copied list starts with: ${list%%$'\n'*}"
else
    fail "no failure summary"
fi
stop_app
rm -rf "$XDG_CONFIG_HOME"

# ---------------------------------------------------------------- 3. boxes over their window
# 30,000 letters whose twelfth line holds an invoice total.
python3 - "$work/many" <<'EOF'
import os, sys
folder = sys.argv[1]
for i in range(30000):
    sub = os.path.join(folder, 'd%02d' % (i // 1000))
    os.makedirs(sub, exist_ok=True)
    with open(os.path.join(sub, 'letter-%05d.rtf' % i), 'w') as f:
        f.write('{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard '
                + ''.join('line %d of letter %d\\par\n' % (k, i) for k in range(1, 12))
                + 'line 12 total %d.00 invoice %d\\par\nend\\par}\n' % (i, i))
EOF
start_app "$work/many"
# A box opens over the window that asks: centred on it (Qt leaves room for
# a title bar), and the main window, whose centre is hundreds of pixels
# away, is not where it opens.
over() {  # box window what
    local bx by wx wy
    where "$1"
    bx=$((FX + FW / 2)) by=$((FY + FH / 2))
    where "$2"
    wx=$((FX + FW / 2)) wy=$((FY + FH / 2))
    if [ $((bx - wx)) -lt -40 ] || [ $((bx - wx)) -gt 40 ] || [ $((by - wy)) -lt -40 ] || [ $((by - wy)) -gt 40 ]; then
        fail "$3 opens at $bx,$by, not over its window (centre $wx,$wy)"
    fi
}
click_in "$main" 304 $((468 + half))             # Extract Between X and Y (Repeatedly)
between=$(await_window '^Extract Between X and Y') || { fail "no between-X-and-Y window"; exit 1; }
xdotool windowmove "$between" 800 540
wait_until 5 eval 'where "$between"; [ "$FX" -ge 700 ]' || true
click_in "$between" 136 166                      # Start Extracting, X and Y empty
if box=$(await_window '^Plinthor$' "$main"); then
    over "$box" "$between" '"Fill out starting text..."'
    xdotool key Return
else
    fail "no box for the empty X and Y"
fi
click_in "$main" 304 $((502 + half))             # Extract Lines Containing These Text Sets
if sets=$(await_window '^Extract Lines Containing These Text Sets'); then
    xdotool windowmove "$sets" 800 100
    wait_until 5 eval 'where "$sets"; [ "$FX" -ge 700 ]' || true
    click_in "$sets" 136 112                     # Add Item
    if box=$(await_window '^Plinthor$' "$main"); then
        over "$box" "$sets" '"Add Item"'
        xdotool key Escape
    else
        fail "Add Item gave no box"
    fi
    click_in "$sets" 268 179                     # Start Extracting, no items: the window hides
    if box=$(await_window '^Plinthor$' "$main"); then
        over "$box" "$sets" '"Fill out combobox text..."'
        xdotool key Return
    else
        fail "no box for the empty text set"
    fi
else
    fail "no text-set window"
fi

# ---------------------------------------------------------------- 4. between X and Y
bar() { import -window root -crop "520x27+$((CX + 8))+$((CY + 523 + half))" "$work/bar-$1.png"; }
# Starts the run and waits until the progress bar has changed on the screen.
run_shows_progress() {
    rm -f "$PLINTHOR_TEST_DUMP_RESULTS"
    where "$main"
    bar 0
    click_in "$between" 136 166                  # Start Extracting
    started=$(now)
    wait_until 20 eval 'bar 1; [ "$(compare -metric AE "$work/bar-0.png" "$work/bar-1.png" null: 2>&1)" != 0 ]'
}
click_in "$between" 268 69; xdotool key ctrl+a; xdotool type --delay 10 'line 12'
click_in "$between" 268 124; xdotool key ctrl+a; xdotool type --delay 10 ' invoice'
if run_shows_progress; then
    echo "progress shown $(since "$started") s after the start"
    [ ! -e "$PLINTHOR_TEST_DUMP_RESULTS" ] || fail "the run was over before Esc: make it longer"
    pressed=$(now)
    xdotool key Escape
    if wait_until 5 test -e "$PLINTHOR_TEST_DUMP_RESULTS"; then
        took=$(since "$pressed")
        rows=$(wc -l <"$PLINTHOR_TEST_DUMP_RESULTS")
        echo "stopped $took s after Esc with $rows of 30000 rows"
        awk -v t="$took" 'BEGIN { exit !(t <= 1.0) }' || fail "the run stopped $took s after Esc"
        [ "$rows" -gt 0 ] && [ "$rows" -lt 30000 ] || fail "the stopped run left $rows rows"
        head -n1 "$PLINTHOR_TEST_DUMP_RESULTS" | grep -qx 'line 12 total [0-9]*\.00' ||
            fail "unexpected rows: $(head -n1 "$PLINTHOR_TEST_DUMP_RESULTS")"
    else
        fail "the run did not stop on Esc"
    fi
else
    fail "the progress bar did not change during the run"
fi
# Closing the main window during a run ends the program at once.
if run_shows_progress; then
    import -window root "$out/between-run.png"
    [ ! -e "$PLINTHOR_TEST_DUMP_RESULTS" ] || fail "the run was over before the close: make it longer"
    closing=$(now)
    xdotool windowactivate --sync "$main" key alt+F4
    if wait_until 5 eval '! kill -0 "$pid" 2>/dev/null'; then
        took=$(since "$closing")
        echo "the program ended $took s after the close"
        awk -v t="$took" 'BEGIN { exit !(t <= 1.0) }' || fail "the program ended $took s after the close"
    else
        fail "the program did not end when its window closed during a run"
    fi
else
    fail "the second run showed no progress"
fi

[ $status -eq 0 ] || { echo "--- program output"; cat "$work/app.log"; }
exit $status
