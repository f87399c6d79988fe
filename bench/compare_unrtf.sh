#!/usr/bin/env bash
# Sets plinthor-batch against Debian's unrtf on the shared corpus and on one
# generated 50 MB document: wall-clock speed of each, then the text quality
# of both beside the reference extraction (score_text.py). Run by hand on a
# quiet machine; CI never runs it, because it installs a package and its
# figures depend on the machine.
#
#   bench/compare_unrtf.sh
#
# Environment: PLINTHOR_SHARED_DIR (default: ../shared beside the project),
# BIG_MB (size of the generated document, default 50).
set -euo pipefail

die() { echo "compare_unrtf: $*" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
shared=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}" && pwd) || die "no shared folder"
corpus=$shared/corpus/real
reference=$shared/corpus/real-reference
generator=$shared/tools/gen_big_rtf.py
scorer=$shared/tools/score_text.py
batch=$root/build/release/cli/plinthor-batch
big_mb=${BIG_MB:-50}
# A hostile file must not stall the whole comparison.
unrtf_timeout=120

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else die "need root or sudo to run: $*"
    fi
}

if ! command -v unrtf >/dev/null; then
    echo "installing unrtf..." >&2
    # Stale package lists make the first attempt fail on a fresh machine.
    as_root apt-get install -y unrtf || { as_root apt-get update && as_root apt-get install -y unrtf; }
fi
command -v python3 >/dev/null || die "python3 is needed to generate the big document"

. "$here/build_batch.sh"
build_release_batch

shopt -s nullglob
files=("$corpus"/*.rtf)
[ ${#files[@]} -gt 0 ] || die "no .rtf files in $corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/unrtf" "$work/plinthor-batch" "$work/per-file" "$work/big-unrtf" "$work/big-plinthor" "$work/pictures"
# unrtf writes every picture it meets into the current folder; every path
# below is absolute, so they land in the scratch folder and go with it.
cd "$work/pictures"

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
add() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a + b }'; }
size_of() { stat -c %s "$1"; }

# Bytes of the corpus files that have a text file in the given folder, i.e.
# the ones the tool accepted.
accepted_bytes() {
    local dir=$1 total=0 f name
    for f in "${files[@]}"; do
        name=$(basename "$f" .rtf)
        [ -f "$dir/$name.txt" ] && total=$((total + $(size_of "$f")))
    done
    echo "$total"
}

# The first pass over the corpus would otherwise pay for the disk.
cat "${files[@]}" >/dev/null

echo "corpus: ${#files[@]} files in $corpus" >&2

# unrtf: one process per file, as it takes one file per call.
unrtf_seconds=0
unrtf_rejected=0
for f in "${files[@]}"; do
    out=$work/unrtf/$(basename "$f" .rtf).txt
    start=$(now)
    if timeout "$unrtf_timeout" unrtf --text "$f" >"$out" 2>/dev/null; then
        unrtf_seconds=$(add "$unrtf_seconds" "$(elapsed "$start" "$(now)")")
    else
        rm -f "$out"
        unrtf_rejected=$((unrtf_rejected + 1))
    fi
done
unrtf_bytes=$(accepted_bytes "$work/unrtf")

# plinthor-batch exits with 1 when some files fail (empty, not RTF); only 2
# and above mean the run itself went wrong.
run_batch() {
    local status=0
    "$batch" --to-text "$@" 2>/dev/null || status=$?
    [ "$status" -le 1 ] || die "plinthor-batch failed with status $status"
}

start=$(now)
run_batch "$work/plinthor-batch" "${files[@]}"
batch_seconds=$(elapsed "$start" "$(now)")
batch_bytes=$(accepted_bytes "$work/plinthor-batch")
batch_rejected=$(( ${#files[@]} - $(find "$work/plinthor-batch" -name '*.txt' | wc -l) ))

# The same tool one process per file, to tell process start-up from
# conversion when set against unrtf's per-file figure.
per_file_seconds=0
for f in "${files[@]}"; do
    start=$(now)
    run_batch "$work/per-file" "$f"
    per_file_seconds=$(add "$per_file_seconds" "$(elapsed "$start" "$(now)")")
done
per_file_bytes=$(accepted_bytes "$work/per-file")
per_file_rejected=$(( ${#files[@]} - $(find "$work/per-file" -name '*.txt' | wc -l) ))

echo "generating a ${big_mb} MB document..." >&2
big=$work/big.rtf
python3 "$generator" "$big" "$big_mb"
big_bytes=$(size_of "$big")
cat "$big" >/dev/null

start=$(now)
if timeout 600 unrtf --text "$big" >"$work/big-unrtf/big.txt" 2>/dev/null; then
    big_unrtf_seconds=$(elapsed "$start" "$(now)")
else
    big_unrtf_seconds=
fi
start=$(now)
run_batch "$work/big-plinthor" "$big"
big_batch_seconds=$(elapsed "$start" "$(now)")

mbps() { awk -v b="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%.1f", b / 1e6 / s; else printf "n/a" }'; }
row() {  # tool files rejected bytes seconds big_seconds
    local accepted=$(( $2 - $3 ))
    printf '%-28s %6s %9s %10.2f %10.3f %11s %9s %12s\n' "$1" "$2" "$3" \
        "$(awk -v b="$4" 'BEGIN { print b / 1e6 }')" "$5" "$(mbps "$4" "$5")" \
        "$(awk -v n="$accepted" -v s="$5" 'BEGIN { if (s > 0) printf "%.1f", n / s; else printf "n/a" }')" "$(mbps "$big_bytes" "$6")"
}

echo
echo "Wall-clock time, MB = 10^6 bytes; corpus figures count only the files a tool accepted."
echo "Big document: $(awk -v b="$big_bytes" 'BEGIN { printf "%.2f", b / 1e6 }') MB, one run each."
printf '%-28s %6s %9s %10s %10s %11s %9s %12s\n' tool files rejected "corpus MB" "corpus s" "corpus MB/s" "files/s" "big-doc MB/s"
row "unrtf --text (per file)" "${#files[@]}" "$unrtf_rejected" "$unrtf_bytes" "$unrtf_seconds" "$big_unrtf_seconds"
row "plinthor-batch (one call)" "${#files[@]}" "$batch_rejected" "$batch_bytes" "$batch_seconds" "$big_batch_seconds"
row "plinthor-batch (per file)" "${#files[@]}" "$per_file_rejected" "$per_file_bytes" "$per_file_seconds" "$big_batch_seconds"

if command -v python3 >/dev/null && [ -f "$scorer" ] && [ -d "$reference" ]; then
    echo
    echo "Text quality against $reference:"
    (cd "$work" && python3 "$scorer" "$reference" plinthor-batch unrtf --quiet)
fi
