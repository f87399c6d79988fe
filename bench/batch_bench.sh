#!/usr/bin/env bash
# plinthor-batch over a corpus of a few thousand RTF files: files/s and MB/s
# of --to-text and of --containing, one core and all cores, next to the raw
# read speed of the same files (cat to /dev/null) in the same run. The
# corpus is the shared real files copied COPIES times under new names, plus
# generated documents, in a scratch folder that goes away afterwards.
#
#   bench/batch_bench.sh
#
# Environment: PLINTHOR_SHARED_DIR (default: ../shared beside the project),
# COPIES (default 8), GENERATED (generated 0.5 MB documents, default 40),
# RUNS (timed runs of each command, best taken; default 3).
set -euo pipefail

die() { echo "batch_bench: $*" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
shared=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}" && pwd) || die "no shared folder"
batch=$root/build/release/cli/plinthor-batch
copies=${COPIES:-8}
generated=${GENERATED:-40}
runs=${RUNS:-3}

. "$here/build_batch.sh"
build_release_batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
real=("$shared"/corpus/real/*.rtf)
[ ${#real[@]} -gt 0 ] || die "no .rtf files in $shared/corpus/real"
corpus=$work/corpus
for ((c = 1; c <= copies; c++)); do
    mkdir -p "$corpus/copy$c"
    cp "${real[@]}" "$corpus/copy$c/"
done
mkdir -p "$corpus/generated"
python3 "$shared/tools/gen_big_rtf.py" "$work/gen.rtf" 0.5 >/dev/null
for ((g = 1; g <= generated; g++)); do cp "$work/gen.rtf" "$corpus/generated/doc$g.rtf"; done
find "$corpus" -name '*.rtf' | sort >"$work/list.txt"
files=$(wc -l <"$work/list.txt")
bytes=$(xargs -d '\n' cat <"$work/list.txt" | wc -c)
echo "corpus: $files files, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB; $(nproc) cores"

now() { echo "$EPOCHREALTIME"; }
# Best wall time of RUNS runs of "$@"; a status above 1 (usage error) stops.
best_of() {
    local best="" start seconds status
    for ((r = 0; r < runs; r++)); do
        start=$(now)
        status=0
        "$@" >/dev/null 2>&1 || status=$?
        [ "$status" -le 1 ] || die "failed with status $status: $*"
        seconds=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$seconds; fi
    done
    echo "$best"
}
row() {
    awk -v name="$1" -v s="$2" -v f="$files" -v b="$bytes" \
        'BEGIN { printf "%-40s %8.3f s %10.0f files/s %8.1f MB/s\n", name, s, f / s, b / 1e6 / s }'
}

xargs -d '\n' cat <"$work/list.txt" >/dev/null  # the page cache, not the disk
read_files() { xargs -d '\n' cat <"$work/list.txt"; }
to_text() { rm -rf "$work/out"; "$batch" --quiet --to-text "$work/out" "$@" --files-from "$work/list.txt"; }
containing() { "$batch" --quiet --containing the "$@" --files-from "$work/list.txt"; }

echo "best of $runs runs, wall clock, MB = 10^6 bytes:"
row "cat (raw read)" "$(best_of read_files)"
row "plinthor-batch --to-text --jobs 1" "$(best_of to_text --jobs 1)"
row "plinthor-batch --to-text" "$(best_of to_text)"
row "plinthor-batch --containing the --jobs 1" "$(best_of containing --jobs 1)"
row "plinthor-batch --containing the" "$(best_of containing)"
