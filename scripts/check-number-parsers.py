#!/usr/bin/env python3
"""Numbers from outside the program (files, pasted text, settings, the
environment) are read by the one number reader (ReadNumberField,
ReadIntegerField and ReadHexField, platform/base/NumberField.cpp): a field is a
number only when all of it is one. The C library's prefix parsers take "12abc"
as 12, so a call of one anywhere else must say on its own line why it reads no
such text, in one of these comments:
    // number-from-user: <why>   a dialog field the user types
    // not file data: <why>      text the program made itself or the system gives
Prints each call without such a comment; exit status 1 when there is one.
  check-number-parsers.py --self-test   checks the checker on made-up lines."""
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
           'stod', 'stof', 'stold', 'stoi', 'stol', 'stoll', 'stoul', 'stoull', 'from_chars']
CALL = re.compile(r'(?<![\w.>])(?:std::)?(' + '|'.join(PARSERS) + r')\s*\(')
REASON = re.compile(r'//\s*(number-from-user|not file data):\s*\S')
# The one reader.
READER = ('platform/base/NumberField.h', 'platform/base/NumberField.cpp')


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


def uses(lines):
    """(line number, text) of each parser call in lines without its reason."""
    in_block = False
    for n, line in enumerate(lines, 1):
        code, in_block = code_of(line, in_block)
        if CALL.search(code) and not REASON.search(line):
            yield n, line.strip()


SELF_TEST = [
    # (line, listed)
    ('    double v = std::strtod(text, nullptr);', True),
    ('    int n = atoi(p);', True),
    ('    sscanf(line, "%d", &n);', True),
    ('    const auto r = std::from_chars(b, e, v);', True),
    ('    x = std::stoi(s, nullptr, 16);', True),
    ('    double v = std::strtod(text, nullptr);   // number-from-user: the X edit', False),
    ('    long pid = std::atol(s);   // not file data: our own stamp', False),
    ('    long pid = std::atol(s);   // not file data:', True),          # a reason names why
    ('    double v = std::strtod(text, nullptr);   // why not', True),
    ('    // std::atof(text) in a comment', False),
    ('    Print("atof(x)");', False),
    ('    double v = m.atof(x);', False),                                # someone's own member
    ('    double v = MyAtof(x);', False),
    ('    /* atoi(p) */ int n = 0;', False),
]


def self_test():
    bad = [(line, listed) for line, listed in SELF_TEST if bool(list(uses([line]))) != listed]
    for line, listed in bad:
        print(f'self-test: {"not listed" if listed else "listed"}: {line.strip()}')
    # A block comment over several lines hides what it holds.
    if list(uses(['/* a comment', '   v = atof(x);', '*/ int n = 0;'])):
        bad.append(('block comment', False))
        print('self-test: a call inside a block comment is listed')
    return 1 if bad else 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    found = []
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), ROOT)
                if path.startswith(SKIPPED) or path in READER:
                    continue
                with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as f:
                    found += [(path, n, text) for n, text in uses(f)]
    if not found:
        return 0
    print('prefix number parsers outside the number reader of platform/base/NumberField.cpp '
          '(read the field with ReadNumberField, ReadIntegerField or ReadHexField, or say why on the line: '
          '"// number-from-user: ..." or "// not file data: ..."):')
    for path, n, text in sorted(found):
        print(f'  {path}:{n}: {text}')
    print(f'{len(found)} uses in {len({p for p, _, _ in found})} files')
    return 1


if __name__ == '__main__':
    sys.exit(main())
