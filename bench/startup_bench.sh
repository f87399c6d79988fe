#!/usr/bin/env bash
# Start-up cost of plinthor-batch: one tiny file through the whole process,
# as file managers, `xargs -n 1` and map tasks call a converter once per
# file, beside `unrtf --text` on the same file, in one hyperfine run (warm
# cache, many runs). The goal: `--to-text` at most twice unrtf's time.
# `--all-lines` shows the same start-up with the run skeleton and the
# aligned writer instead of a file per input. Each `--to-text` run writes a
# new file, as in per-file use: the previous run's file is removed first,
# outside the timing.
#
#   bench/startup_bench.sh
#
# Run by hand on a quiet machine: while other work holds the cores, the
# wall-clock figures grow with time spent waiting for a core, which is not
# our cost; user and system time show what each process spent itself.
#
# Environment: FILE (default Samples/doorway-poem.rtf), RUNS (timed runs of
# each command, default 500), BATCH (the program to time; default the
# release build, built first when missing or stale).
set -euo pipefail

die() { echo "startup_bench: $*" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
batch=${BATCH:-$root/build/release/cli/plinthor-batch}
file=${FILE:-$root/Samples/doorway-poem.rtf}
runs=${RUNS:-500}

command -v hyperfine >/dev/null || die "hyperfine is needed (scripts/install-deps.sh installs it)"
command -v unrtf >/dev/null || die "unrtf is needed (scripts/install-deps.sh installs it)"
command -v python3 >/dev/null || die "python3 is needed to print the figures"
[ -f "$file" ] || die "no file $file"

if [ -z "${BATCH:-}" ]; then
    . "$here/build_batch.sh"
    build_release_batch
fi
[ -x "$batch" ] || die "no program $batch"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both tools read the same copy, by a short relative name; unrtf would put
# any picture it meets into the current folder, the scratch one.
cp "$file" "$work/tiny.rtf"
mkdir "$work/out"
cd "$work"
"$batch" --quiet --to-text out tiny.rtf || die "plinthor-batch cannot convert $file"
unrtf --text tiny.rtf >/dev/null 2>&1 || die "unrtf cannot convert $file"

echo "file: $file ($(stat -c %s tiny.rtf) bytes); $runs runs each; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --shell=none --warmup 50 --runs "$runs" --export-json times.json --style basic \
    --command-name "plinthor-batch --to-text" --prepare "rm -f out/tiny.txt" "$batch --to-text out tiny.rtf" \
    --command-name "unrtf --text" --prepare "true" "unrtf --text tiny.rtf" \
    --command-name "plinthor-batch --all-lines" --prepare "true" "$batch --all-lines tiny.rtf" >/dev/null

python3 - times.json <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
unrtf = next(r for r in results if r["command"] == "unrtf --text")
ms = lambda s: s * 1000
print(f"{'command':28} {'mean ± sd (ms)':>16} {'median':>8} {'min':>7} {'user':>7} {'system':>7} {'x unrtf':>8}")
for r in results:
    print(f"{r['command']:28} {ms(r['mean']):8.2f} ± {ms(r['stddev']):5.2f} {ms(r['median']):8.2f} {ms(r['min']):7.2f}"
          f" {ms(r['user']):7.2f} {ms(r['system']):7.2f} {r['mean'] / unrtf['mean']:8.2f}")
to_text = next(r for r in results if r["command"] == "plinthor-batch --to-text")
ratio = to_text["mean"] / unrtf["mean"]
print(f"--to-text / unrtf: {ratio:.2f} (mean), {to_text['median'] / unrtf['median']:.2f} (median); goal at most 2")
EOF
