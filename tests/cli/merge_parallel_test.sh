#!/usr/bin/env bash
# --merge puts split runs together as one run: the same input list cut into
# four parts, each part run by GNU parallel, the JSON lines merged, gives
# byte for byte the output of one run over the whole list, for every mode,
# with and without each option, in every format (a workbook's cells); and so
# with the match options, line numbers and context lines.
#
#   merge_parallel_test.sh PLINTHOR_BATCH
set -euo pipefail
set -f  # the patterns below are no file names
batch=$(realpath "$1")
work=$(mktemp -d -t plinthor-merge-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Twelve documents: lines repeated within and across files, letter case,
# tabs and quotes, pieces between <b> and </b> across line breaks, and one
# path in the list that is missing. Two more whose results start with
# U+FEFF, one of them a result that is only U+FEFF: a character of the
# result, which no part of the way may take for a byte-order mark. Around
# "key shared", repeated in every file, the context of the lines before and
# after it joins theirs.
for i in $(seq 1 12); do
    printf '{\\rtf1\\ansi Apple pie %s\\par apple pie\\par Say "hi"\\tab there\\par <b>bold %s\\par still</b> tail\\par I, lost, was passing by\\par common line\\par key unique %s\\par filler\\par filler\\par key shared\\par filler\\par filler\\par key other %s\\par}' \
        $((i % 4)) "$i" "$i" "$i" >"doc$i.rtf"
    echo "$work/doc$i.rtf" >>list.txt
    [ "$i" -eq 6 ] && echo "$work/missing.rtf" >>list.txt
    if [ "$i" -eq 4 ]; then
        printf '{\\rtf1\\ansi \\u-257?}' >bom-only.rtf
        echo "$work/bom-only.rtf" >>list.txt
    fi
    if [ "$i" -eq 9 ]; then
        printf '{\\rtf1\\ansi \\u-257?Apple marked <b>\\u-257?\\par \\u-257?</b>\\par \\u-257?\\par apple pie}' >bom.rtf
        echo "$work/bom.rtf" >>list.txt
    fi
done
# Fifteen paths: four parts of four, four, four and three; one part starts
# with the result that is only U+FEFF.

workbook_cells() {  # the cells of every sheet, in order
    python3 - "$1" <<'PY'
import re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
shared = re.findall(r'<si>(.*?)</si>', z.read('xl/sharedStrings.xml').decode(), re.S) if 'xl/sharedStrings.xml' in z.namelist() else []
for name in sorted(n for n in z.namelist() if re.match(r'xl/worksheets/sheet\d+\.xml', n)):
    xml = z.read(name).decode()
    for cell, value in re.findall(r'<c r="([A-Z]+\d+)"[^>]*t="s"[^>]*><v>(\d+)</v>', xml):
        print(name, cell, shared[int(value)])
    for cell, value in re.findall(r'<c r="([A-Z]+\d+)"[^>]*t="inlineStr"[^>]*><is><t[^>]*>(.*?)</t></is>', xml, re.S):
        print(name, cell, value)
PY
}

failures=0
checked=0
check() {  # label mode options format
    local label=$1 mode=$2 options=$3 format=$4 same
    # shellcheck disable=SC2086
    "$batch" -q $mode $options --format "$format" --files-from list.txt -o "one.$format" 2>/dev/null || true
    # (A part with the missing file ends with status 1, as its run would.)
    # shellcheck disable=SC2086
    { parallel --will-cite --quote --pipe -N 4 -k "$batch" -q $mode $options --format jsonl --files-from - \
          <list.txt 2>/dev/null || true; } |
        "$batch" --merge $mode $options --format "$format" -o "merged.$format" - || true
    if [ "$format" = xlsx ]; then
        workbook_cells one.xlsx >one.cells
        workbook_cells merged.xlsx >merged.cells
        same=$([ -s one.cells ] && cmp -s one.cells merged.cells && echo yes || echo no)
    else
        same=$([ -s "one.$format" ] && cmp -s "one.$format" "merged.$format" && echo yes || echo no)
    fi
    checked=$((checked + 1))
    if [ "$same" != yes ]; then
        echo "DIFFERENT: $label $options --format $format"
        [ "$format" = xlsx ] || diff <(cat -A "one.$format") <(cat -A "merged.$format") | head -10 || true
        failures=$((failures + 1))
    fi
}

while IFS='|' read -r label mode; do
    for options in "" "--remove-duplicates" "--show-source" "--remove-duplicates --show-source"; do
        for format in text clipboard jsonl xlsx; do
            check "$label" "$mode" "$options" "$format"
        done
    done
done <<'MODES'
all lines|--all-lines
containing|--containing apple
not containing|--not-containing apple
line numbers|--line-numbers 1,3,9
between|--between <b> </b>
text set|--text-set i --text-set pie
MODES

# Line numbers and context lines: duplicates dropped across parts may part
# groups that one part saw joined.
while IFS='|' read -r label mode options; do
    for format in text clipboard jsonl xlsx; do
        check "$label" "$mode" "$options" "$format"
    done
done <<'MODES'
containing, any case|--containing apple|-n
containing, context|--containing apple|--context 1 -n
containing, context, no repeats|--containing apple|--before 2 --after 1 --remove-duplicates --show-source
containing, context, regrouped|--containing key|--context 1 --remove-duplicates -n
containing, context, a group a file|--containing common|--context 1 -n
containing, words, case|--word --case-sensitive --containing pie|-n --context 0 --remove-duplicates
not containing, regex|--regex --not-containing ^apple|--context 1 --show-source -n
all lines, context|--all-lines|--context 2 --remove-duplicates
line numbers, context|--line-numbers 2,4|--before 1 -n
text set, words|--word --text-set i --text-set pie|--after 1 --remove-duplicates -n
between, regex|--regex --between <b> \s+tail|-n --show-source
MODES

# A shard that is not ours names itself and its line.
printf '{"text":"fine"}\n{"text":"fine","page":2}\n' >bad.jsonl
set +e
"$batch" --merge --format text bad.jsonl >/dev/null 2>err.txt
status=$?
set -e
if [ $status -ne 2 ] || ! grep -q 'bad.jsonl:2: ' err.txt; then
    echo "a bad shard gave status $status and: $(cat err.txt)"
    failures=$((failures + 1))
fi

echo "$checked combinations checked, $failures different"
[ $failures -eq 0 ]
