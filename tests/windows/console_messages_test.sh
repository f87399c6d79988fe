#!/usr/bin/env bash
# plinthor-batch.exe at a terminal, as a user runs it there: Wine gives a
# program started on a terminal a console of its own, drawn on that
# terminal in UTF-8, as Windows Terminal draws a console. A message and the
# progress line that name a file beyond the ANSI code page must show the
# name as it is. (Into a pipe or a file the messages keep the ANSI code
# page's bytes: batch_windows_test.cpp.)
#
#   console_messages_test.sh WINDOWS_PLINTHOR_BATCH.exe
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
batch=$(realpath "$1")
work=$(mktemp -d -t plinthor-console-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
name='Отчёт 報告 Café.rtf'
printf '{\\rtf1\\ansi Hello}' >"$name"

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# Runs the program on a terminal (script(1) gives it one); `shown` is what
# the terminal shows, the console's cursor and erase sequences and CRs taken
# out, and `status` how it ended.
on_terminal() {  # ARGUMENT...
    local command
    printf -v command '%q ' "$root/scripts/wine-run.sh" "$batch" "$@"
    status=0
    script -qec "$command" /dev/null </dev/null >"$work/terminal" || status=$?
    shown=$(sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$work/terminal")
}

on_terminal -q "missing $name"
[ "$status" = 1 ] || fail "a missing file: status $status"
grep -qF "missing $name: File not found." <<<"$shown" || fail "the message names the file otherwise: $shown"

# The progress line, drawn while the file is read and erased at the end.
on_terminal -o NUL "$name"
[ "$status" = 0 ] || fail "a run with its progress line: status $status"
grep -qF "[1/1] " <<<"$shown" || fail "no progress line: $shown"
grep -qF "$name" <<<"$shown" || fail "the progress line names the file otherwise: $shown"
grep -qF $'\x1b[K' "$work/terminal" || fail "the progress line was not erased"

echo "$failures failed"
[ "$failures" -eq 0 ]
