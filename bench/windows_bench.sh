#!/usr/bin/env bash
# plinthor-batch for Windows under Wine next to the Linux build, in one run
# on the same inputs: seconds (best of RUNS) and peak resident memory of
#   - --to-text and --containing over 2,000 short documents written by
#     LibreOffice and AbiWord;
#   - --to-text and --containing over one 52 MB document (gen_big_rtf.py);
#   - the start of an empty run (--version), Wine's own fixed cost.
# Wine adds its own cost (starting the program, translating its system
# calls); these figures report it and are not tuned for it. The Windows
# program runs with a warm wineserver, its output to /dev/null as the
# Linux one's. The inputs are made in a scratch folder that goes away
# afterwards; the short documents need LibreOffice Writer and AbiWord
# (installed when missing, as root).
#
#   bench/windows_bench.sh         RUNS (default 3) timed runs, best taken
# Needs build/release/cli/plinthor-batch and build/windows-release/cli/plinthor-batch.exe
# (scripts/test-windows.sh builds both).
set -euo pipefail

die() { echo "windows_bench: $*" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
shared=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}" && pwd) || die "no shared folder"
linux=$root/build/release/cli/plinthor-batch
windows=$root/build/windows-release/cli/plinthor-batch.exe
[ -x "$linux" ] || die "no $linux: run scripts/test-windows.sh first"
[ -f "$windows" ] || die "no $windows: run scripts/test-windows.sh first"
runs=${RUNS:-3}
wine_run() { "$root/scripts/wine-run.sh" "$windows" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of RUNS: "seconds peak-KB" of the command (the wall clock from the
# shell, the peak from /usr/bin/time).
measure() {
    local best="" line start seconds
    for ((r = 0; r < runs; r++)); do
        start=$EPOCHREALTIME
        /usr/bin/time -o "$work/time" -f "%M" "$@" >/dev/null 2>&1 || true
        seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
        line="$seconds $(tail -n 1 "$work/time")"
        if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
    done
    echo "$best"
}
row() {  # name "linux-seconds KB" "windows-seconds KB" MB
    awk -v n="$1" -v ls="${2%% *}" -v lk="${2##* }" -v ws="${3%% *}" -v wk="${3##* }" -v mb="$4" 'BEGIN {
        printf "%-24s Linux %7.3f s %7.1f MB/s %6.1f MB peak | Windows under Wine %7.3f s %7.1f MB/s %6.1f MB peak | %.2fx\n",
            n, ls, (ls > 0 ? mb / ls : 0), lk / 1024, ws, (ws > 0 ? mb / ws : 0), wk / 1024, (ls > 0 ? ws / ls : 0) }'
}
both() {  # name MB command-arguments...
    local name=$1 mb=$2
    shift 2
    local l w
    l=$(measure "$linux" "$@")
    w=$(measure "$root/scripts/wine-run.sh" "$windows" "$@")
    row "$name" "$l" "$w" "$mb"
}

wine_run --version >/dev/null  # the prefix, and a warm wineserver
echo "== start of an empty run"
both "--version" 0 --version

echo "== 2,000 short documents written by LibreOffice and AbiWord"
"$here/small_documents.sh" "$work"
files=$(wc -l <"$work/small.txt")
mb=$(xargs -d '\n' cat <"$work/small.txt" | wc -c | awk '{ printf "%.1f", $1 / 1e6 }')
echo "$files documents, $mb MB"
xargs -d '\n' cat <"$work/small.txt" >/dev/null
both "--containing invoice" "$mb" -q --containing invoice --files-from "$work/small.txt"
both "--to-text" "$mb" -q --to-text "$work/out" --files-from "$work/small.txt"

echo "== one 52 MB document"
python3 "$shared/tools/gen_big_rtf.py" "$work/big.rtf" 50 >/dev/null
mb=$(wc -c <"$work/big.rtf" | awk '{ printf "%.1f", $1 / 1e6 }')
cat "$work/big.rtf" >/dev/null
both "--containing invoice" "$mb" -q --containing invoice "$work/big.rtf"
both "--to-text" "$mb" -q --to-text "$work/out-big" "$work/big.rtf"
