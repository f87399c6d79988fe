#!/usr/bin/env bash
# The Windows plinthor-batch under Wine gives byte for byte what the Linux
# one gives, on every file of the shared corpus: every mode, with and
# without each option, in every format; runs with the match options, line
# numbers and context lines; and --to-text.
#
#   same_results_test.sh LINUX_PLINTHOR_BATCH WINDOWS_PLINTHOR_BATCH.exe ANSI_ENCODE.exe
#
# Both read the corpus folder by its relative name "real", from the corpus
# folder, so the folder walk runs on each system and the source column
# holds "real/NAME" on Linux and "real\NAME" on Windows: that prefix, and
# only that, is written the Linux way before the outputs are compared (in
# JSON the backslash is escaped: "real\\NAME"). Text, clipboard and JSON
# lines go to standard output, which must pass every byte unchanged;
# workbooks go to a file and are compared member by member, their creation
# time aside. Exit statuses must agree too.
#
# The text and clipboard formats are written in the system's ANSI code
# page: UTF-8 on Linux, Windows-1252 under an English Windows. The Linux
# output is put into that code page by Windows itself (ANSI_ENCODE.exe,
# the same conversion the program's writer makes, with the same stand-ins
# for characters the code page lacks) before it is compared. JSON lines,
# workbooks and --to-text are UTF-8 on both and compared as they are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
linux=$(realpath "$1")
windows=$(realpath "$2")
ansi_encode=$(realpath "$3")
run_windows() { "$root/scripts/wine-run.sh" "$windows" "$@"; }
corpus=$(cd "${PLINTHOR_SHARED_DIR:-$root/../shared}/corpus" && pwd)
work=$(mktemp -d -t plinthor-same-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$corpus"

# The Windows source paths written the Linux way.
linux_form() {  # FILE FORMAT
    if [ "$2" = jsonl ]; then
        sed -i 's/"real\\\\/"real\//g' "$1"
    else
        sed -i 's/\(^\|[^[:alnum:]_]\)real\\/\1real\//g' "$1"
    fi
}

# A workbook's members, one file each, with the time it was made left out.
unpack_workbook() {  # XLSX FOLDER
    python3 - "$1" "$2" <<'PY'
import os, re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for name in z.namelist():
    data = z.read(name)
    if name == 'docProps/core.xml':
        data = re.sub(rb'(<dcterms:(created|modified)[^>]*>)[^<]*', rb'\1', data)
    path = os.path.join(sys.argv[2], name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, 'wb').write(data)
PY
}

checked=0
failures=0
differ() {
    echo "DIFFERENT: $*"
    failures=$((failures + 1))
}

# One run of both programs with the same arguments, in one format, compared.
compare() {  # LABEL FORMAT ARGUMENT...
    local what="$1 --format $2" format=$2
    shift 2
    set +e
    if [ "$format" = xlsx ]; then
        "$linux" -q "$@" --format xlsx -o "$work/linux.xlsx" real 2>"$work/linux.err"
        linux_status=$?
        run_windows -q "$@" --format xlsx -o "$work/windows.xlsx" real 2>"$work/windows.err"
        windows_status=$?
    else
        "$linux" -q "$@" --format "$format" real >"$work/linux.out" 2>"$work/linux.err"
        linux_status=$?
        run_windows -q "$@" --format "$format" real >"$work/windows.out" 2>"$work/windows.err"
        windows_status=$?
    fi
    set -e
    checked=$((checked + 1))
    if [ "$linux_status" != "$windows_status" ]; then
        differ "$what: status $linux_status on Linux, $windows_status on Windows"
        head -3 "$work/windows.err"
        return
    fi
    if [ "$format" = xlsx ]; then
        rm -rf "$work/linux.d" "$work/windows.d"
        unpack_workbook "$work/linux.xlsx" "$work/linux.d"
        unpack_workbook "$work/windows.xlsx" "$work/windows.d"
        find "$work/windows.d" -name '*.xml' -print0 | while IFS= read -r -d '' f; do linux_form "$f" xlsx; done
        diff -r -q "$work/linux.d" "$work/windows.d" >/dev/null || differ "$what"
    else
        linux_form "$work/windows.out" "$format"
        if [ "$format" != jsonl ]; then
            "$root/scripts/wine-run.sh" "$ansi_encode" <"$work/linux.out" >"$work/linux.ansi"
            mv "$work/linux.ansi" "$work/linux.out"
        fi
        if ! cmp -s "$work/linux.out" "$work/windows.out"; then
            differ "$what"
            { diff <(cat -A "$work/linux.out") <(cat -A "$work/windows.out") || true; } | head -6
        fi
    fi
}

# Arguments are split at blanks and never globbed (patterns hold brackets).
set -f
while IFS='|' read -r label mode; do
    for options in "" "--remove-duplicates" "--show-source" "--remove-duplicates --show-source"; do
        for format in text clipboard jsonl xlsx; do
            # shellcheck disable=SC2086
            compare "$label $options" "$format" $mode $options
        done
    done
done <<'MODES'
all lines|--all-lines
containing|--containing the
not containing|--not-containing the
line numbers|--line-numbers 1,2,3,5,8,13,21
between|--between ( )
text set|--text-set table --text-set list --text-set Font
MODES

# The match options, line numbers and context lines: RE2 on each system
# (its Unicode tables made from the same data), the line column, and grep's
# marks, groups and separators around each result.
while IFS=';' read -r label arguments formats; do
    for format in $formats; do
        # shellcheck disable=SC2086
        compare "$label" "$format" $arguments
    done
done <<'MATCHES'
case-sensitive;--containing The --case-sensitive;text jsonl
whole words;--containing the --word --show-source;text jsonl
words with letter case;--text-set Font --text-set table --word --case-sensitive;text jsonl
regex;--regex --containing \b[A-Z][a-z]+ing\b;text jsonl
regex, letters beyond ASCII in any case;--regex --containing (ä|ö|ü|ß|é|ç|я|ω)\w*;text jsonl
regex not containing;--regex --not-containing [aeiou] --remove-duplicates;text jsonl
regex between;--regex --between \(\w \) --line-number;text jsonl
regex text set with context;--regex --text-set ^[0-9] --text-set Font|Table --context 1 --show-source;text jsonl
line numbers;--containing Font --line-number --show-source;text clipboard jsonl
context;--containing table --context 2 --line-number --show-source;text clipboard jsonl xlsx
before and after;--text-set list --text-set table --word --before 1 --after 3;text jsonl xlsx
MATCHES
echo "$checked runs of mode x options x format and of the match options compared, $failures different"

# --to-text: the same files under the same names, byte for byte.
set +e
"$linux" -q --to-text "$work/linux-text" real 2>"$work/linux.err"
linux_status=$?
run_windows -q --to-text "$work/windows-text" real 2>"$work/windows.err"
windows_status=$?
set -e
files=$(find "$work/linux-text" -type f | wc -l)
if [ "$linux_status" != "$windows_status" ]; then
    differ "--to-text: status $linux_status on Linux, $windows_status on Windows"
elif ! diff -r -q "$work/linux-text" "$work/windows-text"; then
    differ "--to-text"
fi
echo "--to-text: $files text files from $(find real -name '*.rtf' | wc -l) RTF files compared"

echo "$failures different"
[ "$failures" -eq 0 ]
