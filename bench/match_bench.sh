#!/usr/bin/env bash
# The match options at scale, in one run: on the 10 files of 1,000,000 lines
# that bench/stream_bench.sh makes ("Entry NNNNNNNN alpha beta"), the time of
# plinthor-batch --containing with the case counted, as whole words and as a
# regular expression, next to the plain containing of the rule the modes
# always had (the 1.5x goal is measured against it), and next to grep -F,
# -w and -E over the --to-text output of the same files. Every command
# finds the lines whose number holds "1234" (about 5,000 of 10 M), or looks
# for it and finds none (whole words: a number's inside is no word), and
# writes what it finds with its line number to /dev/null.
#
# Then patterns that make a backtracking engine take exponential time, over
# one line of 1 MB: each must end in under a second.
#
#   bench/match_bench.sh [BASELINE]
#
# BASELINE: a plinthor-batch built from before the match options (for
# example from the commit before them, in a folder of its own); its plain
# containing is timed in the same run, to show that the plain path kept its
# speed. RUNS (default 5) timed runs of each command, the best taken.
set -euo pipefail

die() { echo "match_bench: $*" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
batch=$root/build/release/cli/plinthor-batch
baseline=${1:-}
runs=${RUNS:-5}
[ -z "$baseline" ] || [ -x "$baseline" ] || die "no program $baseline"

. "$here/build_batch.sh"
build_release_batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best of RUNS: "wall-seconds cpu-seconds" of the command (a line of shell).
# Its output goes to a file: GNU grep stops at the first hit when it writes
# to /dev/null. On a machine shared with other work the CPU seconds (user and
# system, all threads) say more than the wall time.
measure() {
    local best="" t
    for ((r = 0; r < runs; r++)); do
        eval "/usr/bin/time -o \"\$work/time\" -f '%e %U %S' $1" >"$work/out" 2>"$work/err" || true
        t=$(tail -n 1 "$work/time" | awk '{ printf "%.2f %.2f", $1, $2 + $3 }')
        if [ -z "$best" ] || awk -v a="${t#* }" -v b="${best#* }" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    rm -f "$work/out"
    echo "$best"
}
hits() { { eval "$1" 2>/dev/null || true; } | wc -l; }

echo "== 10 files of 1,000,000 lines; $(nproc) cores; best of $runs runs"
python3 - "$work/big" <<'PY'
import os, sys
folder = sys.argv[1]
os.makedirs(folder)
for f in range(10):
    with open(f'{folder}/doc{f}.rtf', 'w') as out:
        out.write('{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs20\n')
        for i in range(1000000):
            out.write(f'Entry {f * 1000000 + i:08d} alpha beta\\par\n')
        out.write('}\n')
PY
"$batch" -q --to-text "$work/text" "$work"/big/*.rtf
cat "$work"/big/*.rtf "$work"/text/*.txt >/dev/null

rtf=("$work"/big/*.rtf)
txt=("$work"/text/*.txt)
names=()
commands=()
add() { names+=("$1"); commands+=("$2"); }
[ -z "$baseline" ] || add "plain, before the match options" '"$baseline" -q --containing 1234 --format jsonl "${rtf[@]}"'
add "plain (the rule the modes always had)" '"$batch" -q --containing 1234 --format jsonl "${rtf[@]}"'
add "--case-sensitive" '"$batch" -q --case-sensitive --containing 1234 --format jsonl "${rtf[@]}"'
add "--word (none: inside numbers)" '"$batch" -q --word --containing 1234 --format jsonl "${rtf[@]}"'
add "--word --case-sensitive" '"$batch" -q --word --case-sensitive --containing 1234 --format jsonl "${rtf[@]}"'
add "--regex, the literal" '"$batch" -q --regex --containing 1234 --format jsonl "${rtf[@]}"'
add "--regex 'Entry [0-9]*1234'" '"$batch" -q --regex --containing "Entry [0-9]*1234" --format jsonl "${rtf[@]}"'
add "--regex --case-sensitive 'Entry [0-9]*1234'" \
    '"$batch" -q --regex --case-sensitive --containing "Entry [0-9]*1234" --format jsonl "${rtf[@]}"'
add "grep -n -F 1234 (the texts)" 'grep -n -F 1234 "${txt[@]}"'
add "grep -n -w -F 1234" 'grep -n -w -F 1234 "${txt[@]}"'
add "grep -n -E 'Entry [0-9]*1234'" 'grep -n -E "Entry [0-9]*1234" "${txt[@]}"'
add "grep -n -i -F 1234" 'grep -n -i -F 1234 "${txt[@]}"'

plain=""
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-46s %8s %8s %9s %8s\n' command wall cpu "cpu/plain" lines
for i in "${!names[@]}"; do
    t=$(measure "${commands[$i]}")
    n=$(hits "${commands[$i]}")
    case ${names[$i]} in "plain (the rule"*) plain=${t#* } ;; esac
    ratio=-
    [ -z "$plain" ] || ratio=$(awk -v a="${t#* }" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')
    printf '%-46s %8.2f %8.2f %9s %8d\n' "${names[$i]}" "${t%% *}" "${t#* }" "$ratio" "$n"
done
echo "goal: each of --case-sensitive, --word and --regex at most 1.5 x plain"
echo "(the matching alone, without conversion: build/release/bench/plinthor_match_bench)"
rm -rf "$work/big" "$work/text"

echo
echo "== patterns that backtracking engines take exponential time on, over one line of 1 MB"
python3 - "$work/long.rtf" <<'PY'
import sys
with open(sys.argv[1], 'w') as out:
    out.write('{\\rtf1\\ansi ' + 'a' * (1 << 20) + '!\\par ' + 'x' * (1 << 20) + '\\par ' + 'ab' * (1 << 19) + '}')
PY
printf '%-30s %8s %8s %8s\n' pattern wall cpu lines
for pattern in '(a+)+$' '(x|x)*y' '(a|aa)*c' '(.*a){20}' '^(a|ab)*$'; do
    t=$(measure '"$batch" -q --regex --containing "$pattern" --format jsonl "$work/long.rtf"')
    n=$(hits '"$batch" -q --regex --containing "$pattern" --format jsonl "$work/long.rtf"')
    printf '%-30s %8.2f %8.2f %8d\n' "$pattern" "${t%% *}" "${t#* }" "$n"
done
echo "goal: each under 1 s"
