#!/usr/bin/env bash
# --to-text, which writes every text beside its target and renames it into
# place once complete: seconds over
#   - 2,000 short documents written by LibreOffice and AbiWord (as in
#     stream_bench.sh), into an empty folder and over the texts of the run
#     before (each one a file replaced);
#   - one 50 MB document (gen_big_rtf.py), the same two ways.
# With OTHER_BATCH set to another build of plinthor-batch (an earlier
# commit's), both are measured in turns on the same inputs, so the two
# columns share the machine's load. Best of RUNS runs (default 5).
#
#   bench/to_text_bench.sh
#   OTHER_BATCH=/path/to/earlier/plinthor-batch bench/to_text_bench.sh
set -euo pipefail

die() { echo "to_text_bench: $*" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
shared=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}" && pwd) || die "no shared folder"
batch=$root/build/release/cli/plinthor-batch
other=${OTHER_BATCH:-}
runs=${RUNS:-5}
[ -z "$other" ] || [ -x "$other" ] || die "OTHER_BATCH is not a program: $other"

. "$here/build_batch.sh"
build_release_batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of RUNS of each program, taken in turns: "seconds-this seconds-other".
# `fresh` empties the output folder before every run; `over` leaves the
# texts of the run before in it, to be replaced.
measure() {  # fresh|over ARGS...
    local how=$1 best_this="" best_other="" t
    shift
    for ((r = 0; r < runs; r++)); do
        for which in this other; do
            local program=$batch
            if [ "$which" = other ]; then
                [ -n "$other" ] || continue
                program=$other
            fi
            if [ "$how" = fresh ]; then rm -rf "$work/out"; else "$program" -q --to-text "$work/out" "$@" >/dev/null 2>&1 || true; fi
            local start=$EPOCHREALTIME
            "$program" -q --to-text "$work/out" "$@" >/dev/null 2>&1 || true
            t=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
            if [ "$which" = this ]; then
                if [ -z "$best_this" ] || awk -v a="$t" -v b="$best_this" 'BEGIN { exit !(a < b) }'; then best_this=$t; fi
            else
                if [ -z "$best_other" ] || awk -v a="$t" -v b="$best_other" 'BEGIN { exit !(a < b) }'; then best_other=$t; fi
            fi
        done
    done
    echo "$best_this ${best_other:--}"
}
row() {  # name "this other"
    local this=${2%% *} that=${2##* }
    if [ "$that" = "-" ]; then
        printf '%-44s %7.3f s\n' "$1" "$this"
    else
        printf '%-44s %7.3f s   other build %7.3f s\n' "$1" "$this" "$that"
    fi
}

echo "== 2,000 short documents written by LibreOffice and AbiWord"
"$here/small_documents.sh" "$work"
echo "$(wc -l <"$work/small.txt") documents, $(xargs -d '\n' cat <"$work/small.txt" | wc -c | awk '{ printf "%.1f", $1 / 1048576 }') MB"
row "--to-text into an empty folder" "$(measure fresh --files-from "$work/small.txt")"
row "--to-text over the texts of the run before" "$(measure over --files-from "$work/small.txt")"

echo "== one 50 MB document"
python3 "$shared/tools/gen_big_rtf.py" "$work/big.rtf" 50 >/dev/null
echo "$(du -m "$work/big.rtf" | cut -f1) MB"
row "--to-text into an empty folder" "$(measure fresh "$work/big.rtf")"
row "--to-text over the text of the run before" "$(measure over "$work/big.rtf")"
