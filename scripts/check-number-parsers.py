#!/usr/bin/env python3
"""Numbers a file holds are read by the one number reader (ReadNumberField and
ReadIntegerField, in the "Number parsers" part of app/DocFileFormats.cpp): a
field is a number only when all of it is one. The C library's prefix parsers
and the old prefix parsers of the program take "12abc" as 12, so a call of one
anywhere else must say on its own line why it reads no file data, in one of
these comments:
    // number-from-user: <why>   a dialog field the user types
    // not file data: <why>      text the program made itself or the system gives
Prints each call without such a comment; exit status 1 when there is one."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ['app', 'tin', 'render', 'ui', 'frame', 'modes', 'points', 'contour', 'mesh', 'alignment', 'sections',
           'background', 'dxf', 'xml', 'exchange', 'tools', 'viewer', 'cloudlink', 'platform', 'resources']
# Build tools that read their own inputs at build time.
SKIPPED = ('resources/strokefont/', 'resources/icons/')
PARSERS = ['atof', 'atoi', 'atol', 'atoll', 'strtod', 'strtof', 'strtold', 'strtol', 'strtoll', 'strtoul',
           'strtoull', 'strtoimax', 'strtoumax', 'sscanf', 'fscanf', 'scanf', 'vsscanf', 'vfscanf',
           'stod', 'stof', 'stold', 'stoi', 'stol', 'stoll', 'stoul', 'stoull', 'from_chars',
           'ParseDoubleSpan', 'ParseIntSpan', 'ParseDoubleFast', 'ParseIntFast', 'ParseDecimalField']
CALL = re.compile(r'(?<![\w.>])(?:std::)?(' + '|'.join(PARSERS) + r')\s*\(')
REASON = re.compile(r'//\s*(number-from-user|not file data):\s*\S')
# The one reader: its header declares the parsers, and this part of its source defines them.
READER_HEADER = 'app/DocFileFormats.h'
READER_SOURCE = 'app/DocFileFormats.cpp'
READER_PART = re.compile(r'^// ---- Number parsers\b')
PART = re.compile(r'^// ---- ')


def code_of(line, in_block):
    """The line without comments and the insides of literals; whether a block comment is still open."""
    out = []
    i = 0
    while i < len(line):
        if in_block:
            end = line.find('*/', i)
            if end < 0:
                return ''.join(out), True
            i, in_block = end + 2, False
        elif line.startswith('//', i):
            break
        elif line.startswith('/*', i):
            in_block, i = True, i + 2
        elif line[i] in '"\'':
            quote, i = line[i], i + 1
            while i < len(line) and line[i] != quote:
                i += 2 if line[i] == '\\' else 1
            out.append(quote + quote)
            i += 1
        else:
            out.append(line[i])
            i += 1
    return ''.join(out), in_block


def uses(path):
    in_block = False
    in_reader = False
    with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as f:
        for n, line in enumerate(f, 1):
            if path == READER_SOURCE and PART.match(line):
                in_reader = bool(READER_PART.match(line))
            code, in_block = code_of(line, in_block)
            if in_reader or not CALL.search(code) or REASON.search(line):
                continue
            yield n, line.strip()


def main():
    found = []
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), ROOT)
                if path.startswith(SKIPPED) or path == READER_HEADER:
                    continue
                found += [(path, n, text) for n, text in uses(path)]
    if not found:
        return 0
    print('prefix number parsers outside the number reader of app/DocFileFormats.cpp '
          '(read the field with ReadNumberField or ReadIntegerField, or say why on the line: '
          '"// number-from-user: ..." or "// not file data: ..."):')
    for path, n, text in sorted(found):
        print(f'  {path}:{n}: {text}')
    print(f'{len(found)} uses in {len({p for p, _, _ in found})} files')
    return 1


if __name__ == '__main__':
    sys.exit(main())
