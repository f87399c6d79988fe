#!/usr/bin/env bash
# plinthor-batch at scale, next to cat (or tr) over the same input in the
# same run: seconds and peak resident memory of
#   - 10 files of 1,000,000 lines: --all-lines as JSON lines, as aligned text
#     with --show-source, and --remove-duplicates when 1 M of the 10 M
#     results differ;
#   - 2,000 short documents written by LibreOffice and AbiWord: --containing
#     and --to-text;
#   - one 50 MB document: --to-text, next to a byte pass with tr.
# The inputs are made in a scratch folder that goes away afterwards; the
# short documents need LibreOffice Writer and AbiWord (installed when
# missing, as root).
#
#   bench/stream_bench.sh          RUNS (default 3) timed runs, best taken
set -euo pipefail

die() { echo "stream_bench: $*" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
shared=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}" && pwd) || die "no shared folder"
batch=$root/build/release/cli/plinthor-batch
runs=${RUNS:-3}

. "$here/build_batch.sh"
build_release_batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of RUNS: "seconds peak-KB" of the command.
measure() {
    local best="" line
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -o "$work/time" -f "%e %M" "$@" >/dev/null 2>&1 || true
        line=$(tail -n 1 "$work/time")
        if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
    done
    echo "$best"
}
row() {  # name "seconds KB" [MB of input]
    awk -v n="$1" -v s="${2%% *}" -v k="${2##* }" -v mb="${3:-0}" \
        'BEGIN { printf "%-52s %7.2f s %9.1f MB peak", n, s, k / 1024; if (mb > 0 && s > 0) printf " %8.1f MB/s", mb / s; printf "\n" }'
}

echo "== 10 files of 1,000,000 lines (10 M results)"
python3 - "$work/big" "$work/dup" <<'PY'
import os, sys
for folder, distinct in ((sys.argv[1], None), (sys.argv[2], 1000000)):
    os.makedirs(folder)
    for f in range(10):
        with open(f'{folder}/doc{f}.rtf', 'w') as out:
            out.write('{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs20\n')
            for i in range(1000000):
                n = f * 1000000 + i if distinct is None else (i * 7919 + f * 13) % distinct
                out.write(f'Entry {n:08d} alpha beta\\par\n')
            out.write('}\n')
PY
mb=$(du -cm "$work"/big/*.rtf | tail -n 1 | cut -f1)
cat "$work"/big/*.rtf >/dev/null
row "cat" "$(measure sh -c "cat $work/big/*.rtf")" "$mb"
row "--all-lines --format jsonl" "$(measure "$batch" -q --all-lines --format jsonl "$work"/big/*.rtf)" "$mb"
text_mb=$("$batch" -q --all-lines --show-source "$work"/big/*.rtf | wc -c | awk '{ printf "%.0f", $1 / 1048576 }')
row "--all-lines --show-source (aligned text, $text_mb MB)" \
    "$(measure "$batch" -q --all-lines --show-source "$work"/big/*.rtf)" "$mb"
row "--all-lines --remove-duplicates --format jsonl (1 M distinct)" \
    "$(measure "$batch" -q --all-lines --remove-duplicates --format jsonl "$work"/dup/*.rtf)" "$mb"
echo "goals: jsonl under 64 MB; aligned text under 1.5 x $text_mb MB + 64 MB; duplicates under 200 MB"
echo "before: --all-lines 45 s and 1.78 GB peak"
rm -rf "$work/big" "$work/dup"

echo "== 2,000 short documents written by LibreOffice and AbiWord"
"$here/small_documents.sh" "$work"
files=$(wc -l <"$work/small.txt")
mb=$(xargs -d '\n' cat <"$work/small.txt" | wc -c | awk '{ printf "%.1f", $1 / 1048576 }')
echo "$files documents, $mb MB"
runs=$((runs * 3))
xargs -d '\n' cat <"$work/small.txt" >/dev/null
cat_time=$(measure sh -c "xargs -d '\n' cat <$work/small.txt")
row "cat" "$cat_time" "$mb"
containing=$(measure "$batch" -q --containing invoice --files-from "$work/small.txt")
row "--containing invoice" "$containing" "$mb"
to_text=$(measure sh -c "rm -rf $work/out; $batch -q --to-text $work/out --files-from $work/small.txt")
row "--to-text" "$to_text" "$mb"
awk -v c="${cat_time%% *}" -v a="${containing%% *}" -v t="${to_text%% *}" \
    'BEGIN { printf "speed next to cat: --containing %.2fx, --to-text %.2fx (goal at least 0.25x; before 0.08x to 0.12x)\n", c / a, c / t }'
runs=$((runs / 3))

echo "== one 50 MB document"
python3 "$shared/tools/gen_big_rtf.py" "$work/big.rtf" 50 >/dev/null
mb=$(du -m "$work/big.rtf" | cut -f1)
tr_time=$(measure sh -c "LC_ALL=C tr -d '{}\\\\' <$work/big.rtf")
row "tr -d '{}\\\\' (a byte pass)" "$tr_time" "$mb"
to_text=$(measure sh -c "rm -rf $work/out; $batch -q --to-text $work/out $work/big.rtf")
row "--to-text" "$to_text" "$mb"
awk -v t="${tr_time%% *}" -v p="${to_text%% *}" -v k="${to_text##* }" -v mb="$mb" \
    'BEGIN { printf "speed next to tr: %.2fx (goal at least 0.5x; before 0.30x); peak %.0f MB (goal at most %d + 64 MB)\n", t / p, k / 1024, mb }'
