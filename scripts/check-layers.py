#!/usr/bin/env python3
"""The include rule of the layers (cmake/Layers.cmake): a computation includes
only computations, the model and the window-free platform layer. Prints what
share of the computation folders' lines, dialogs and commands aside, is in
terrava_compute. Exit status 1 when a computation includes a window header."""
import os
import re
import sys
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
COMPUTE_FOLDERS = ['app', 'tin', 'points', 'contour', 'mesh', 'alignment', 'sections', 'background', 'dxf', 'xml',
                   'exchange', 'tools']
# Platform headers without window code.
PLATFORM_ALLOWED = re.compile(r'^platform/(base|text|kernel|fs|gdi|res)/|^platform/afx/(AfxCore|AfxFile)\.h$')


def read_lists():
    kinds = {}
    folder = os.path.join(ROOT, 'cmake', 'layers')
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.txt'):
            continue
        for n, line in enumerate(open(os.path.join(folder, name), encoding='utf-8'), 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            kind, path = line.split()[:2]
            if kind not in ('ui', 'mixed', 'compute') or not os.path.exists(os.path.join(ROOT, path)):
                sys.exit(f'cmake/layers/{name}:{n}: bad entry "{line}"')
            kinds[path] = kind
    return kinds


def kind_of(path, kinds):
    """compute, ui or mixed, for a source or a header (a header goes with its .cpp)."""
    if path in kinds:
        return kinds[path]
    stem = os.path.splitext(path)[0]
    for ext in ('.cpp', '.h'):
        if stem + ext in kinds:
            return kinds[stem + ext]
    if path.split('/')[0] in COMPUTE_FOLDERS:
        return 'compute'
    return None


def main():
    kinds = read_lists()
    files = []
    for folder in COMPUTE_FOLDERS + ['render']:
        for name in sorted(os.listdir(os.path.join(ROOT, folder))):
            if name.endswith(('.cpp', '.h')):
                files.append(f'{folder}/{name}')
    bad = []
    lines = Counter()
    total = Counter()
    for path in files:
        kind = kind_of(path, kinds)
        if kind != 'compute':
            if kind == 'mixed' and path.endswith('.cpp'):
                total[path.split('/')[0]] += sum(1 for _ in open(os.path.join(ROOT, path), 'rb'))
            continue
        text = open(os.path.join(ROOT, path), encoding='utf-8', errors='replace').read()
        if path.endswith('.cpp') and path.split('/')[0] in COMPUTE_FOLDERS:
            n = text.count('\n')
            lines[path.split('/')[0]] += n
            total[path.split('/')[0]] += n
        for m in re.finditer(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
            inc = m.group(1)
            if '/' not in inc:
                inc = path.split('/')[0] + '/' + inc
            if inc.startswith('platform/'):
                ok = bool(PLATFORM_ALLOWED.match(inc))
            elif inc.startswith(('resources/', 'cloudlink/')):
                ok = True
            else:
                ok = kind_of(inc, kinds) == 'compute'
            if not ok:
                bad.append(f'{path}:{text[:m.start()].count(chr(10)) + 1}: includes {inc}')
    if '--share' in sys.argv:
        for folder in COMPUTE_FOLDERS:
            if total[folder]:
                print(f'{folder:12} {lines[folder]:6} of {total[folder]:6} lines ({100 * lines[folder] / total[folder]:.0f} %)')
        print(f'computations in terrava_compute: {sum(lines.values())} of {sum(total.values())} lines '
              f'({100 * sum(lines.values()) / max(1, sum(total.values())):.0f} %)')
    if bad:
        print('computations including window code (cmake/layers/*.txt says which files are windows):')
        print('\n'.join(bad))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
