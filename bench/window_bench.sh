#!/usr/bin/env bash
# The main window beside plinthor-batch on four generated inputs, in one run:
#   many  100,000 documents of 3 lines, "Extract All Lines Containing" zephyr
#   ten   10 documents of 1,000,000 lines, "Extract All Lines"; then the list
#         commands on its 10 million rows (filter, row removal, save, copy,
#         workbook export, clear)
#   one   1 document of 1,000,000 lines, "Extract All Lines"
#   long  1 document whose text is one line of 50 MB, "Extract All Lines"
# For each: seconds, files/s, results/s, peak resident memory, bytes per
# result row, and the longest wait of the window's event loop, next to the
# goals. Every window measurement runs in a process of its own.
#
#   bench/window_bench.sh [--xvfb] [--scale S] [--keep DIR]
#
# --xvfb    the window runs under Xvfb instead of offscreen; its button is
#           clicked with xdotool, and xping.py (in the shared tools) pings it
#           from outside during a second run of each case, as long as the
#           first run took
# --scale   shrinks the inputs (0.01: a hundredth) to check the harness
# --keep    generate the inputs into DIR and leave them there (reused when
#           DIR already holds them)
# Every window process writes the stacks it sampled during its stalls
# (bench/stall_sampler.h) beside its figures; WINDOW_BENCH_RAW=DIR keeps them.
#
# Environment: PLINTHOR_SHARED_DIR (default ../shared beside the project),
# EXPORT_LIMIT (seconds the workbook export may take, default 600), RUNS
# (timed runs of each program on each case, default 5: the median is shown,
# and the longest wait of all runs), WINDOW_BENCH_RAW (a folder that keeps
# every process's raw figures and stall stacks).
set -euo pipefail

die() { echo "window_bench: $*" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
shared=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}" && pwd) || die "no shared folder"
batch=$root/build/release/cli/plinthor-batch
harness=$root/build/release/bench/window_bench
python=/usr/bin/python3  # Debian's, which has python3-xlib for xping.py
xvfb=0
scale=1
keep=""
while [ $# -gt 0 ]; do
    case $1 in
        --xvfb) xvfb=1 ;;
        --scale) scale=$2; shift ;;
        --keep) keep=$2; shift ;;
        *) die "unknown argument $1" ;;
    esac
    shift
done
export_limit=${EXPORT_LIMIT:-600}
runs=${RUNS:-5}

log=$(mktemp)
{
    [ -f "$root/build/release/build.ninja" ] || (cd "$root" && cmake --preset release)
    (cd "$root" && cmake --build --preset release -j2 --target plinthor-batch window_bench)
} >"$log" 2>&1 || { cat "$log" >&2; die "the release build failed"; }
rm -f "$log"

work=$(mktemp -d -t window-bench-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

inputs=${keep:-$work/inputs}
if [ ! -s "$inputs/cases.txt" ]; then
    mkdir -p "$inputs"
    start=$EPOCHREALTIME
    "$python" "$here/window_bench_inputs.py" "$inputs" --scale "$scale"
    echo "inputs written in $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }') s: $inputs"
fi

. "$here/display.sh"

# key=value of a harness output
val() { grep -m1 "^$2=" "$1" | cut -d= -f2- || true; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
case_field() { grep "^$1 " "$inputs/cases.txt" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2-; }

# plinthor-batch on a case, RUNS times: wall seconds and peak resident kB of
# each, then (untimed) its result count, to check that both programs did the
# same work.
run_batch() {  # name mode-args...
    local name=$1 start status=0
    shift
    xargs -d '\n' cat <"$inputs/$name.txt" >/dev/null
    for ((r = 1; r <= runs; r++)); do
        start=$EPOCHREALTIME
        /usr/bin/time -f %M -a -o "$work/$name.batch.peak" \
            "$batch" --quiet "$@" --files-from "$inputs/$name.txt" -o /dev/null || status=$?
        [ "$status" -le 1 ] || die "plinthor-batch failed on $name ($status)"
        calc "%.3f\n" "$EPOCHREALTIME - $start" >>"$work/$name.batch.seconds"
    done
    # The text format has one header line before the rows.
    "$batch" --quiet "$@" --files-from "$inputs/$name.txt" | tail -n +2 | wc -l >"$work/$name.batch.rows"
}

# The window on a case, in a process of its own; its output in
# $work/NAME.window (or $work/$OUT.window).
run_window() {  # name harness-args...
    local name=$1 out=$work/${OUT:-$1}.window
    shift
    xargs -d '\n' cat <"$inputs/$name.txt" >/dev/null
    if [ "$xvfb" -eq 0 ]; then
        timeout 7200 "$harness" --list "$inputs/$name.txt" --scratch "$work/scratch-$name" \
            --stalls "$work/${OUT:-$name}.stalls" "$@" >"$out" 2>"$out.err" ||
            { cat "$out.err" >&2; die "the window failed on $name"; }
        return
    fi
    # Under X: a real click; with PING_SECONDS set, xping.py pings the window
    # that long from just before the click.
    local sync=$work/sync-$name hpid ping_pid=""
    rm -rf "$sync" && mkdir -p "$sync"
    timeout 7200 "$harness" --list "$inputs/$name.txt" --scratch "$work/scratch-$name" --x-sync "$sync" \
        --stalls "$work/${OUT:-$name}.stalls" "$@" >"$out" 2>"$out.err" &
    hpid=$!
    for _ in $(seq 600); do [ -s "$sync/ready" ] && break; sleep 0.1; done
    [ -s "$sync/ready" ] || { cat "$out.err" >&2; die "the window did not come up on $name"; }
    read -r wpid x y <"$sync/ready"
    if [ -n "${PING_SECONDS:-}" ]; then
        "$python" "$shared/tools/xping.py" "$wpid" "$PING_SECONDS" >"$out.xping" 2>&1 &
        ping_pid=$!
        sleep 0.5  # xping finds the window and starts pinging
    fi
    xdotool mousemove "$x" "$y" click 1
    while [ ! -e "$sync/ended" ] && kill -0 "$hpid" 2>/dev/null; do sleep 0.05; done
    [ -z "$ping_pid" ] || wait "$ping_pid" || true
    touch "$sync/release"
    wait "$hpid" || { cat "$out.err" >&2; die "the window failed on $name"; }
}

mb() { calc "%.1f" "$1 / 1000"; }  # kB to MB (10^6 bytes)
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
# One figure of every window run of a case (the first process and the repeats).
window_values() {  # name key
    local f
    for f in "$work/$1.window" "$work/$1".r*.window; do [ ! -f "$f" ] || val "$f" "$2"; done
}

declare -A mode=(
    [many]="--containing zephyr"
    [ten]="--all-lines"
    [one]="--all-lines"
    [long]="--all-lines"
)
echo "$(nproc) cores; window on $QT_QPA_PLATFORM; MB = 10^6 bytes; $runs runs of each program on each case"
for name in many ten one long; do
    # shellcheck disable=SC2086 # the mode is two words
    run_batch "$name" ${mode[$name]}
    extra=()
    case $name in
        many | one) extra=(--add-row) ;;
        ten) extra=(--ops kestrel --export-limit "$export_limit") ;;
        long) extra=(--expect-start "$(case_field long start | tr _ ' ')") ;;
    esac
    # shellcheck disable=SC2086
    run_window "$name" ${mode[$name]} "${extra[@]}"
    for ((r = 2; r <= runs; r++)); do
        # shellcheck disable=SC2086
        OUT=$name.r$r run_window "$name" ${mode[$name]}
    done
    if [ "$xvfb" -eq 1 ]; then
        # From outside, as long as the slowest of the runs took and a second more.
        ping=$(calc "%.1f" "$(window_values "$name" run.seconds | sort -g | tail -1) + 1.0")
        # shellcheck disable=SC2086
        OUT=$name.pinged PING_SECONDS=$ping run_window "$name" ${mode[$name]}
        cp "$work/$name.pinged.window.xping" "$work/$name.xping" 2>/dev/null || true
        echo "$ping" >"$work/$name.ping_seconds"
    fi
done
# The 10 M-row list cleared at once after its run, with nothing else done.
OUT=ten-clear run_window ten --all-lines --add-row --clear

echo
echo "## Runs (seconds: median of $runs, range in brackets; wait: the longest of all runs)"
printf '%-5s %-7s %-22s %9s %11s %9s %8s %10s %8s %s\n' case program seconds files/s results/s rows "peak MB" "bytes/row" "wait ms" "xping (max / p99 / stalls>50ms)"
for name in many ten one long; do
    files=$(case_field "$name" files)
    b_s=$(median <"$work/$name.batch.seconds" | xargs printf %.3f)
    b_range="$(sort -g "$work/$name.batch.seconds" | head -1)-$(sort -g "$work/$name.batch.seconds" | tail -1)"
    b_rows=$(cat "$work/$name.batch.rows")
    printf '%-5s %-7s %-22s %9.0f %11.0f %9d %8s %10s %8s %s\n' "$name" batch "$b_s [$b_range]" \
        "$(calc %.0f "$files / $b_s")" "$(calc %.0f "$b_rows / $b_s")" "$b_rows" \
        "$(mb "$(sort -g "$work/$name.batch.peak" | tail -1)")" - - -
    w=$work/$name.window
    w_s=$(window_values "$name" run.seconds | median | xargs printf %.3f)
    w_range="$(window_values "$name" run.seconds | sort -g | head -1 | xargs printf %.3f)-$(window_values "$name" run.seconds | sort -g | tail -1 | xargs printf %.3f)"
    w_rows=$(val "$w" run.rows)
    w_wait=$(window_values "$name" run.wait_max_ms | sort -g | tail -1)
    xp=-
    [ ! -s "$work/$name.xping" ] || xp="$(cat "$work/$name.xping") (pinged $(cat "$work/$name.ping_seconds") s)"
    printf '%-5s %-7s %-22s %9.0f %11.0f %9d %8s %10.1f %8.1f %s\n' "$name" window "$w_s [$w_range]" \
        "$(calc %.0f "$files / $w_s")" "$(calc %.0f "$w_rows / $w_s")" "$w_rows" \
        "$(mb "$(val "$w" after.hwm_kb)")" "$(val "$w" run.bytes_per_row)" "$w_wait" "$xp"
    echo "        window runs' longest waits: $(window_values "$name" run.wait_max_ms | xargs printf '%.1f ')ms; waits over 50 ms: $(window_values "$name" run.waits_over_50ms | tr '\n' ' ')"
    for n in $(window_values "$name" run.rows); do
        [ "$n" -eq "$b_rows" ] || echo "  !! a window run has $n rows, plinthor-batch $b_rows"
    done
    [ "$w_rows" -eq "$(case_field "$name" results)" ] || echo "  !! expected $(case_field "$name" results) rows"
    if [ "$xvfb" -eq 1 ]; then
        p=$work/$name.pinged.window
        echo "        pinged run: $(val "$p" run.seconds) s, inside wait max $(val "$p" run.wait_max_ms) ms ($(val "$p" run.waits_over_50ms) over 50 ms)"
    fi
done
echo
echo "## Waits over 50 ms in each window run (time into the run, the wait, the results list's length after it)"
for name in many ten one long; do
    for f in "$work/$name.window" "$work/$name".r*.window "$work/$name.pinged.window"; do
        [ -f "$f" ] || continue
        waits=$(val "$f" run.long_waits)
        [ -z "$waits" ] || echo "  $(basename "$f" .window): $waits"
    done
done
echo
echo "## CPU seconds of the first window run: the window thread / all threads (the converting threads set the pace when the window thread's share is low)"
for name in many ten one long; do
    w=$work/$name.window
    echo "  $name: $(val "$w" run.window_thread_cpu_seconds | xargs printf %.2f) / $(val "$w" run.cpu_seconds | xargs printf %.2f) in $(val "$w" run.seconds | xargs printf %.2f) s"
done
echo "(probe check in the ten process: idle max $(val "$work/ten.window" probe_idle.wait_max_ms) ms, a 120 ms block read as $(val "$work/ten.window" probe_blocked_120ms.wait_max_ms) ms)"

echo
echo "## One more row, added and painted, at the list's length (--add-row)"
for f in many one ten-clear; do
    w=$work/$f.window
    echo "  at $(val "$w" run.rows) rows: repaint alone $(calc %.1f "$(val "$w" repaint.seconds) * 1000") ms, add one row and repaint $(calc %.1f "$(val "$w" add_row.seconds) * 1000") ms"
done

t=$work/ten.window
c=$work/ten-clear.window
echo
echo "## The 10 M-row list"
printf '%-26s %9s %12s %9s %9s\n' step seconds "max wait ms" "rows" "RSS MB"
printf '%-26s %9s %12s %9s %9s\n' "after the run" - - "$(val "$t" run.rows)" "$(mb "$(val "$t" after.rss_kb)")"
for step in filter select remove_row save copy export clear; do
    printf '%-26s %9.3f %12.1f %9s %9s\n' "$step" "$(val "$t" "$step.seconds")" "$(val "$t" "$step.wait_max_ms")" \
        "$(val "$t" "$step.rows_after")" "$(mb "$(val "$t" "$step.rss_kb")")"
done
echo "  clear without the clipboard's copy: $(mb "$(val "$t" clear_without_clipboard.rss_kb)") MB"
echo "  row removed: $(val "$t" remove_row.gone); saved $(val "$t" save.file_bytes) bytes; copied $(val "$t" copy.clipboard_chars) characters; workbook $(val "$t" export.file_bytes) bytes; export stopped at the limit: $(val "$t" export.stopped_at_limit)"
echo "  run, then Clear List at once (own process): RSS $(mb "$(val "$c" after.rss_kb)") MB after the run, $(mb "$(val "$c" clear.rss_kb)") MB after clearing (clear: $(val "$c" clear.seconds) s, max wait $(val "$c" clear.wait_max_ms) ms)"

l=$work/long.window
echo
echo "## The 50 MB line"
echo "  run $(val "$l" run.seconds) s; the row shows its beginning: $(val "$l" long.shows_beginning) ($(val "$l" long.shown_chars) of $(val "$l" long.row_text_chars) characters shown: \"$(val "$l" long.shown_start)...\")"

verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo MISSED; fi; }
echo
echo "## Goals"
for name in many ten; do
    ratio=$(calc %.2f "$(window_values "$name" run.seconds | median) / $(median <"$work/$name.batch.seconds")")
    echo "  window within 2x of plinthor-batch ($name, medians): ${ratio}x  $(verdict "$ratio <= 2")"
done
rss=$(mb "$(val "$c" after.rss_kb)")
echo "  RSS after the ten run <= 1000 MB: $rss MB  $(verdict "$rss <= 1000")"
rss=$(mb "$(val "$c" clear.rss_kb)")
echo "  RSS after Clear List <= 300 MB: $rss MB  $(verdict "$rss <= 300")"
for name in many ten one long; do
    wmax=$(window_values "$name" run.wait_max_ms | sort -g | tail -1)
    echo "  no event-loop wait over 50 ms during the $name run: max $wmax ms  $(verdict "$wmax <= 50")"
done
for step in filter remove_row save copy export clear; do
    wmax=$(val "$t" "$step.wait_max_ms")
    echo "  no wait over 100 ms during $step on the 10 M-row list: max $wmax ms  $(verdict "$wmax <= 100")"
done
ls=$(window_values long run.seconds | sort -g | tail -1)
echo "  the 50 MB line run within 2 s (slowest run): $ls s  $(verdict "$ls <= 2")"

echo
echo "## Where the stalls went (key frames of the samples taken during waits over 30 ms)"
for f in "$work"/many.stalls "$work"/ten.stalls "$work"/long.stalls; do
    echo "  $(basename "$f" .stalls):"
    awk '/^=== / { phase = $2; sub(":", "", phase) } /^key frames: ./ && phase !~ /^probe/ { sub("key frames: ", ""); print "    " phase ": " $0 }' "$f"
done

if [ -n "${WINDOW_BENCH_RAW:-}" ]; then
    mkdir -p "$WINDOW_BENCH_RAW"
    cp "$work"/*.window* "$work"/*.batch.* "$work"/*.stalls "$WINDOW_BENCH_RAW"/ 2>/dev/null || true
    cp "$work"/*.xping "$WINDOW_BENCH_RAW"/ 2>/dev/null || true
fi
