#!/usr/bin/env bash
# small_documents.sh WORK: 2,000 short documents as LibreOffice and AbiWord
# write them (1,000 texts, each converted by both) in WORK/lo and WORK/ab,
# listed in WORK/small.txt.
set -euo pipefail
work=$1
if ! command -v soffice >/dev/null || ! command -v abiword >/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get install -y -qq --no-install-recommends libreoffice-writer-nogui abiword >/dev/null
fi
mkdir -p "$work/notes" "$work/lo" "$work/ab"
python3 - "$work/notes" <<'PY'
import random, sys
random.seed(7)
words = ("invoice harbour letter report meeting budget quarter shipment customer account delivery "
         "warehouse notice summary review schedule contract payment order request the a of and to in "
         "for with on by from at as is was be are this that it").split()
for i in range(1000):
    paras = [' '.join(random.choice(words) for _ in range(random.randint(20, 70))).capitalize() + '.'
             for _ in range(random.randint(6, 14))]
    open(f'{sys.argv[1]}/note{i:04d}.txt', 'w').write('\n\n'.join(paras) + '\n')
PY
(cd "$work/notes" && for b in 0 1 2 3 4 5 6 7 8 9; do
    soffice --headless "-env:UserInstallation=file://$work/lo-profile" --convert-to rtf --outdir "$work/lo" \
        note0"$b"*.txt >/dev/null 2>&1
done
abiword --to=rtf note*.txt >/dev/null 2>&1 && mv ./*.rtf "$work/ab/")
find "$work/lo" "$work/ab" -name '*.rtf' | sort >"$work/small.txt"
