#!/usr/bin/python3
"""Writes the inputs of bench/window_bench.sh into FOLDER.

  window_bench_inputs.py FOLDER [--scale S]

Every document is written as a word processor writes plain paragraphs:
a header with one font, then each line as paragraph text ending in \\par
and a line break. Beside the documents, one list file per case (the paths,
one per line, for the window's FileList and for plinthor-batch
--files-from) and cases.txt, which tells the driver each case's expected
result count and, for the long line, the first characters of its text:

  many   100,000 documents of 3 lines; the second line of each holds "zephyr"
  ten    10 documents of 1,000,000 lines; every other line holds "kestrel"
  one    1 document of 1,000,000 lines
  long   1 document whose text is a single line of 50 MB

Lines are about 30 characters, each one different from every other. --scale
shrinks the counts and sizes (0.01 writes a hundredth) for a quick check of
the harness.
"""
import os
import sys

HEADER = '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\pard '
FOOTER = '}\n'
LONG_LINE_START = 'BEGINNING OF THE LONG LINE 0123456789 '


def document(lines):
    return HEADER + ''.join(line + '\\par\n' for line in lines) + FOOTER


def numbered_line(doc, i):
    # Unique per line: the document and line number, and a scrambled
    # number so neighbouring lines differ in more than their last digits.
    word = 'kestrel' if i % 2 == 0 else 'plover'
    return 'D%02d L%07d %s %08x' % (doc, i, word, (i * 2654435761 + doc * 40503) & 0xFFFFFFFF)


def write(path, text):
    with open(path, 'w', encoding='ascii', newline='') as f:
        f.write(text)


def write_list(folder, name, paths):
    with open(os.path.join(folder, name + '.txt'), 'w', encoding='utf-8') as f:
        f.write(''.join(p + '\n' for p in paths))


def main():
    folder = os.path.abspath(sys.argv[1])
    scale = float(sys.argv[sys.argv.index('--scale') + 1]) if '--scale' in sys.argv else 1.0
    n_many = max(1, int(100_000 * scale))
    n_lines = max(2, int(1_000_000 * scale))
    long_bytes = max(1000, int(50_000_000 * scale))

    # many: a thousand documents per folder, as a user's archive would hold them.
    many = []
    for n in range(n_many):
        sub = os.path.join(folder, 'many', '%03d' % (n // 1000))
        if n % 1000 == 0:
            os.makedirs(sub, exist_ok=True)
        path = os.path.join(sub, 'note%06d.rtf' % n)
        write(path, document(['Report %06d opening line' % n,
                              'Zephyr marker of report %06d' % n,
                              'Closing words of report %06d' % n]))
        many.append(path)
    write_list(folder, 'many', many)

    os.makedirs(os.path.join(folder, 'ten'), exist_ok=True)
    ten = []
    for doc in range(10):
        path = os.path.join(folder, 'ten', 'big%02d.rtf' % doc)
        write(path, document(numbered_line(doc, i) for i in range(n_lines)))
        ten.append(path)
    write_list(folder, 'ten', ten)

    os.makedirs(os.path.join(folder, 'one'), exist_ok=True)
    one = os.path.join(folder, 'one', 'single.rtf')
    write(one, document(numbered_line(99, i) for i in range(n_lines)))
    write_list(folder, 'one', [one])

    os.makedirs(os.path.join(folder, 'long'), exist_ok=True)
    long_path = os.path.join(folder, 'long', 'long-line.rtf')
    words = 'alpha beta gamma delta epsilon '
    body = LONG_LINE_START + words * ((long_bytes - len(LONG_LINE_START)) // len(words) + 1)
    body = body[:long_bytes].rstrip()
    write(long_path, HEADER + body + '\\par\n' + FOOTER)
    write_list(folder, 'long', [long_path])

    with open(os.path.join(folder, 'cases.txt'), 'w', encoding='utf-8') as f:
        f.write('many files=%d results=%d\n' % (n_many, n_many))
        f.write('ten files=10 results=%d\n' % (10 * n_lines))
        f.write('one files=1 results=%d\n' % n_lines)
        f.write('long files=1 results=1 text_bytes=%d start=%s\n' % (len(body), LONG_LINE_START[:32].replace(' ', '_')))


if __name__ == '__main__':
    main()
