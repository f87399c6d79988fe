#!/usr/bin/env bash
# The match options against grep as the reference: the shared corpus is
# converted with --to-text, and for each case `grep -n` (with -F, -w or -E,
# never -i) over those texts gives the same files, line numbers and lines as
# `plinthor-batch --containing ... --line-number --format jsonl` with the
# matching options (--case-sensitive, --word, --regex) over the RTF files.
#
# The regular expressions are ones that mean the same in RE2's syntax and in
# grep -E's. Where the two syntaxes part, a second table shows each
# difference on a line of its own (see the README's command-line section):
#   back-references  (a)\1           grep -E: allowed;  RE2: refused
#   \< \>            word edges      grep -E: word edges; RE2: the characters < and > (\b is in both)
#   \d               a digit         RE2: a digit;      grep 3.8: the letter d, with a warning
#   {,n}             0 to n times    grep -E: a repeat; RE2: the text "{,n}"
#   [\]]             in brackets     RE2: an escape;    grep -E: a backslash is itself there
#   [[:alpha:]] \w   letters         RE2: ASCII only;   grep (UTF-8 locale): every letter
#   [а-я]            a range         RE2: by code point; grep (C.UTF-8): refused, "Invalid collation character"
#
#   grep_agreement_test.sh PLINTHOR_BATCH CORPUS_FOLDER
set -euo pipefail
batch=$(realpath "$1")
corpus=$(realpath "$2")
work=$(mktemp -d -t plinthor-grep-XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

"$batch" -q --to-text "$work/text" "$corpus" 2>/dev/null || true
# grep reads lines at LF: a text with a lone CR or LF has other lines than
# ours (cut at CR LF only), so it is left out, and the CR of each CR LF goes.
mkdir -p "$work/lines"
/usr/bin/python3 - "$work/text" "$work/lines" <<'PY'
import os, sys
src, dst = sys.argv[1:3]
kept = skipped = 0
for name in sorted(os.listdir(src)):
    data = open(os.path.join(src, name), 'rb').read()
    if b'\r' in data.replace(b'\r\n', b'') or b'\n' in data.replace(b'\r\n', b''):
        skipped += 1
        continue
    open(os.path.join(dst, name), 'wb').write(data.replace(b'\r\n', b'\n'))
    kept += 1
print(f"{kept} converted texts compared, {skipped} left out (a lone CR or LF)")
if kept < 100:
    sys.exit("too few texts to compare")
PY
# The RTF files whose texts are compared, in the order of their texts.
for t in "$work"/lines/*.txt; do
    base=$(basename "$t" .txt)
    echo "$corpus/$base.rtf"
done >"$work/inputs.txt"

# "file:line:text" of every hit, sorted.
grep_hits() {  # grep options and pattern
    (cd "$work/lines" && grep -n -H "$@" -- *.txt || true) | sed 's/\.txt:/:/' | LC_ALL=C sort
}
batch_hits() {  # plinthor-batch options
    "$batch" -q --show-source --format jsonl -n "$@" --files-from "$work/inputs.txt" 2>/dev/null |
        /usr/bin/python3 -c '
import json, os, sys
for line in sys.stdin:
    r = json.loads(line)
    name = os.path.splitext(os.path.basename(r["source"]))[0]
    print("%s:%d:%s" % (name, r["line"], r["text"]))' | LC_ALL=C sort
}

failures=0
checked=0
total=0
# name @ grep options @ plinthor-batch options @ text
while IFS='@' read -r name grep_options batch_options text; do
    # shellcheck disable=SC2086
    grep_hits $grep_options "$text" >"$work/grep.txt"
    # shellcheck disable=SC2086
    batch_hits $batch_options --containing "$text" >"$work/ours.txt"
    n=$(wc -l <"$work/grep.txt")
    total=$((total + n))
    checked=$((checked + 1))
    if [ "$n" -eq 0 ]; then
        echo "NO HITS (the case shows nothing): $name"
        failures=$((failures + 1))
    elif ! cmp -s "$work/grep.txt" "$work/ours.txt"; then
        echo "DIFFERENT: $name ($n lines from grep, $(wc -l <"$work/ours.txt") from plinthor-batch)"
        diff "$work/grep.txt" "$work/ours.txt" | head -6 || true
        failures=$((failures + 1))
    else
        printf '  %-40s %6d lines agree\n' "$name" "$n"
    fi
done <<'CASES'
plain, a word@-F@--case-sensitive@the
plain, capitals@-F@--case-sensitive@RTF
plain, with blanks and punctuation@-F@--case-sensitive@, and
plain, non-Latin@-F@--case-sensitive@ü
whole words@-w -F@--word --case-sensitive@the
whole words, short@-w -F@--word --case-sensitive@a
whole words, a number@-w -F@--word --case-sensitive@1
whole words, non-Latin@-w -F@--word --case-sensitive@и
whole words, ending in a mark@-w -F@--word --case-sensitive@e.g
regex, a year@-E@--regex --case-sensitive@(19|20)[0-9]{2}
regex, line start@-E@--regex --case-sensitive@^[A-Z][a-z]+ 
regex, line end@-E@--regex --case-sensitive@[.:]$
regex, alternation@-E@--regex --case-sensitive@Table|Figure|Page
regex, optional and repeats@-E@--regex --case-sensitive@colou?r|[0-9]+\.[0-9]+
regex, any character@-E@--regex --case-sensitive@t.e
regex, word boundary@-E@--regex --case-sensitive@\bof\b
regex, non-Latin letters@-E@--regex --case-sensitive@[иеüé][a-z]
regex, POSIX class@-E@--regex --case-sensitive@[[:digit:]]{3}
CASES
echo "$checked cases, $total lines, $failures different"

# Where the syntaxes part: each shown on one line, grep's answer beside ours.
printf '%s\n' 'aa' 'ab' 'd' '5' 'x{,2}' 'a\b' 'é' 'ж' >"$work/differs.txt"
printf '{\\rtf1\\ansi aa\\par ab\\par d\\par 5\\par x\\{,2\\}\\par a\\\\b\\par \\u233?\\par \\u1078?}' >"$work/differs.rtf"
grep_lines() { grep -n -E "$1" "$work/differs.txt" 2>/dev/null | cut -d: -f1 | paste -sd, - || true; }
our_lines() {
    "$batch" -q --regex --case-sensitive --containing "$1" --format jsonl "$work/differs.rtf" 2>/dev/null |
        /usr/bin/python3 -c 'import json,sys; print(",".join(str(json.loads(l)["line"]) for l in sys.stdin))' || true
}
refused() { "$batch" -q --regex --containing "$1" "$work/differs.rtf" >/dev/null 2>&1 && echo no || echo yes; }
while IFS='@' read -r name pattern grep_expected ours_expected; do
    g=$(grep_lines "$pattern")
    if [ "$ours_expected" = refused ]; then o=$([ "$(refused "$pattern")" = yes ] && echo refused || echo accepted)
    else o=$(our_lines "$pattern"); fi
    if [ "$g" != "$grep_expected" ] || [ "$o" != "$ours_expected" ]; then
        echo "DIFFERENCE NOT AS DESCRIBED: $name: grep gave '$g' (expected '$grep_expected'), ours '$o' (expected '$ours_expected')"
        failures=$((failures + 1))
    else
        printf '  %-40s grep: %-8s plinthor-batch: %s\n' "$name" "${g:-none}" "${o:-none}"
    fi
done <<'DIFFERS'
back-reference@(a)\1@1@refused
word edges@\<ab\>@2@
\d@\d@3@4,5
{,n}@x{,2}@1,2,3,4,5,6,7,8@5
backslash in brackets@a[\]b@6@refused
[[:alpha:]] is ASCII in RE2@^[[:alpha:]]$@3,7,8@3
\w is ASCII in RE2@^\w$@3,4,7,8@3,4
a range beyond ASCII@[а-я]@@8
DIFFERS
[ $failures -eq 0 ]
