#!/usr/bin/env bash
# Workbooks of a million results, in one run:
#   - the window's export (build/release/bench/plinthor_workbook_bench): the
#     rows in the window's list model, written while the writer yields;
#   - plinthor-batch --all-lines --format xlsx --output FILE over one RTF
#     file of 1,000,000 lines, without and with --show-source: best wall time
#     and peak memory, and the same for each program given as an argument
#     (builds of other commits, in folders of their own);
#   - under strace, what the batch writes: every file it creates and the
#     bytes it writes into each, so that a copy of the workbook would show.
#
#   bench/workbook_bench.sh [OTHER-BATCH...]      RUNS (default 3) timed runs, best taken
set -euo pipefail

die() { echo "workbook_bench: $*" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
batch=$root/build/release/cli/plinthor-batch
runs=${RUNS:-3}
for other in "$@"; do [ -x "$other" ] || die "no program $other"; done

. "$here/build_batch.sh"
build_release_batch
(cd "$root" && cmake --build --preset release --target plinthor_workbook_bench >/dev/null) || die "the benchmark does not build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== the window's export (ResultList's model through ListModelTable)"
RUNS=$runs "$root/build/release/bench/plinthor_workbook_bench" 1000000 "$work"
rm -f "$work"/*.xlsx

echo "== plinthor-batch --all-lines --format xlsx, one file of 1,000,000 lines"
python3 - "$work/lines.rtf" <<'PY'
import sys
with open(sys.argv[1], 'w') as out:
    out.write('{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs20\n')
    for i in range(1000000):
        out.write(f'Entry {i:08d} alpha beta \\u252?\\par\n')
    out.write('}\n')
PY
# Best of RUNS: "wall-seconds cpu-seconds peak-KB". On a machine shared
# with other work the CPU seconds (user and system, all threads) say more
# than the wall time.
measure() {
    local best="" line
    for ((r = 0; r < runs; r++)); do
        rm -f "$work/out.xlsx"
        /usr/bin/time -o "$work/time" -f "%e %U %S %M" "$@" >/dev/null 2>&1 || die "failed: $*"
        line=$(tail -n 1 "$work/time" | awk '{ printf "%s %.2f %s", $1, $2 + $3, $4 }')
        if [ -z "$best" ] || awk -v a="$line" -v b="$best" 'BEGIN { split(a, x, " "); split(b, y, " "); exit !(x[2] < y[2]) }'; then
            best=$line
        fi
    done
    echo "$best"
}
for program in "$batch" "$@"; do
    echo "$program"
    for source in "" --show-source; do
        result=$(measure "$program" -q --all-lines $source --format xlsx -o "$work/out.xlsx" "$work/lines.rtf")
        awk -v n="--all-lines ${source:-(results alone)}" -v r="$result" -v b="$(stat -c %s "$work/out.xlsx")" \
            'BEGIN { split(r, x, " "); printf "  %-32s %6.2f s wall %6.2f s CPU %7.1f MB peak %6.1f MB workbook\n", n, x[1], x[2], x[3] / 1024, b / 1e6 }'
    done
done

echo "== what plinthor-batch writes (strace)"
if ! command -v strace >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get install -y -qq --no-install-recommends strace >/dev/null
fi
rm -f "$work/out.xlsx"
TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
export TMPDIR
strace -f -y -qq -e trace=openat,write,pwrite64,rename,renameat,renameat2,linkat,unlink,unlinkat,copy_file_range,sendfile \
    -o "$work/trace" "$batch" -q --all-lines --format xlsx -o "$work/out.xlsx" "$work/lines.rtf"
python3 - "$work/trace" "$work" "$(stat -c %s "$work/out.xlsx")" <<'PY'
import re, sys
trace, work, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
written, created, renamed = {}, [], []
for line in open(trace):
    m = re.search(r'openat\(.*?"([^"]+)", ([A-Z_|]+).*\) = \d+', line)
    if m and ('O_CREAT' in m.group(2) or 'O_TMPFILE' in m.group(2)):
        created.append((m.group(1), m.group(2)))
    m = re.search(r'(?:pwrite64|write)\(\d+<([^>]+)>(\(deleted\))?, .*\) = (\d+)', line)
    if m and m.group(1).startswith('/') and not m.group(1).startswith('/dev/'):
        name = m.group(1) + (' (a scratch file without a name)' if m.group(2) else '')
        written[name] = written.get(name, 0) + int(m.group(3))
    m = re.search(r'(?:rename|renameat2?|linkat)\(.*"([^"]+)".*"([^"]+)"', line)
    if m:
        renamed.append((m.group(1), m.group(2)))
    if re.search(r'(copy_file_range|sendfile)\(', line):
        print('  copied with', line.strip())
short = lambda p: p.replace(work, '$WORK')
print(f'  the workbook: {size} bytes')
for path, flags in created:
    print(f'  opened {short(path)} ({flags})')
for path, n in sorted(written.items(), key=lambda e: -e[1]):
    print(f'  wrote {n} bytes into {short(path)}')
for a, b in renamed:
    print(f'  renamed {short(a)} -> {short(b)}')
PY
echo "  files left in TMPDIR: $(find "$TMPDIR" -type f | wc -l)"
