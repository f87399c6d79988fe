#!/usr/bin/env bash
# The document window on large documents: a results row's file is converted
# again and shown at the row's line, and the window must not freeze while it
# is (no wait of its event loop over 100 ms). Two documents of about 50 MB of
# text:
#   lines  1,000,000 lines, "zephyr" on every 10,000th (100 rows)
#   long   one line of 50 MB, "zephyr" a hundred times in it (1 row)
# For each, the real main window runs "Extract All Lines Containing" zephyr,
# then Enter on a row (the middle one) opens the document window: the seconds
# until the row's line shows, the longest wait of the event loop seen from
# inside (a 5 ms timer) and, with --xvfb, from outside with xping.py, which
# pings the window all the while; and the memory the document took.
#
#   bench/document_bench.sh [--xvfb]
set -euo pipefail

die() { echo "document_bench: $*" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
shared=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}" && pwd) || die "no shared folder"
harness=$root/build/release/bench/window_bench
python=/usr/bin/python3  # Debian's, which has python3-xlib for xping.py
xvfb=0
[ "${1:-}" != --xvfb ] || xvfb=1

log=$(mktemp)
{
    [ -f "$root/build/release/build.ninja" ] || (cd "$root" && cmake --preset release)
    (cd "$root" && cmake --build --preset release -j2 --target window_bench)
} >"$log" 2>&1 || { cat "$log" >&2; die "the release build failed"; }
rm -f "$log"

work=$(mktemp -d -t document-bench-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$python" - "$work" <<'PY'
import os, sys
work = sys.argv[1]
with open(f'{work}/lines.rtf', 'w') as out:
    out.write('{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs20\n')
    for i in range(1, 1000001):
        word = 'zephyr' if i % 10000 == 5000 else 'harbour'
        out.write(f'Line {i:07d} of the long {word} report, page {i // 40:05d}\\par\n')
    out.write('}\n')
with open(f'{work}/long.rtf', 'w') as out:
    out.write('{\\rtf1\\ansi ')
    piece = 'the long harbour report goes on and on ' * 13000  # about 500 KB
    for i in range(100):
        out.write(piece)
        out.write(f'zephyr {i} ')
    out.write('}\n')
PY
for name in lines long; do echo "$work/$name.rtf" >"$work/$name.txt"; done
cat "$work"/*.rtf >/dev/null

. "$here/display.sh"

val() { grep -m1 "^$2=" "$1" | cut -d= -f2- || true; }
wait_file() { for _ in $(seq 1200); do [ -e "$1" ] && return 0; sleep 0.05; done; die "no $1"; }

for name in lines long; do
    out=$work/$name.out
    row=0
    [ "$name" = lines ] && row=50
    if [ "$xvfb" -eq 0 ]; then
        "$harness" --list "$work/$name.txt" --containing zephyr --document "$row" --scratch "$work/scratch" >"$out" 2>"$out.err"
    else
        sync=$work/sync-$name
        mkdir -p "$sync"
        "$harness" --list "$work/$name.txt" --containing zephyr --document "$row" --scratch "$work/scratch" \
            --x-sync "$sync" >"$out" 2>"$out.err" &
        hpid=$!
        wait_file "$sync/ready"
        read -r wpid x y <"$sync/ready"
        xdotool mousemove "$x" "$y" click 1
        wait_file "$sync/ended"
        touch "$sync/release"
        wait_file "$sync/document-ready"
        # Pinged from before the key until well after the line shows.
        "$python" "$shared/tools/xping.py" "$wpid" 6 >"$work/$name.xping" 2>&1 &
        ping=$!
        sleep 0.7
        xdotool key Return
        wait_file "$sync/document-shown"
        wait "$ping" || true
        touch "$sync/document-release"
        wait "$hpid"
    fi
    printf '%-6s run %.2f s, %s rows; Enter to the line shown: %.3f s; line %s marked (the line of the row: %s), in sight: %s; %s lines, %s characters, %s hits\n' \
        "$name" "$(val "$out" run.seconds)" "$(val "$out" run.rows)" "$(val "$out" document.seconds)" \
        "$(val "$out" document.marked)" "$(val "$out" document.row_line)" "$(val "$out" document.in_sight)" \
        "$(val "$out" document.lines)" "$(val "$out" document.chars)" "$(val "$out" document.hits)"
    printf '       longest event-loop wait (inside): %s ms, over 50 ms: %s, over 100 ms: %s; resident memory +%s MB\n' \
        "$(val "$out" document.wait_max_ms)" "$(val "$out" document.waits_over_50ms)" \
        "$(val "$out" document.waits_over_100ms)" "$(awk -v k="$(val "$out" document.rss_growth_kb)" 'BEGIN { printf "%.0f", k / 1000 }')"
    [ "$xvfb" -eq 0 ] || echo "       from outside (xping.py, 6 s from just before Enter): $(cat "$work/$name.xping")"
    [ -z "$(val "$out" document.long_waits)" ] || echo "       waits over 50 ms: $(val "$out" document.long_waits)"
done
echo "goal: no event-loop wait over 100 ms while the document opens"
