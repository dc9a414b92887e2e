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
            if kind not in ('ui', 'compute') or not os.path.exists(os.path.join(ROOT, path)):
                sys.exit(f'cmake/layers/{name}:{n}: bad entry "{line}"')
            kinds[path] = kind
    return kinds


def kind_of(path, kinds):
    """compute or ui, for a source or a header (a header goes with its .cpp)."""
    if path in kinds:
        return kinds[path]
    stem = os.path.splitext(path)[0]
    for ext in ('.cpp', '.h'):
        if stem + ext in kinds:
            return kinds[stem + ext]
    if path.split('/')[0] in COMPUTE_FOLDERS:
        return 'compute'
    return None


def bad_includes(path, text, kinds):
    """(line, header) of each include of path that points above its layer."""
    folder = path.split('/')[0]
    kind = kind_of(path, kinds)
    if kind != 'compute' and folder != 'render':
        return []
    bad = []
    for m in re.finditer(r'^\s*#\s*include\s*"([^"]+)"', text, re.M):
        inc = m.group(1)
        if '/' not in inc:
            inc = folder + '/' + inc
        if inc.startswith('ui/'):
            ok = False
        elif kind != 'compute':
            ok = True
        elif inc.startswith('platform/'):
            ok = bool(PLATFORM_ALLOWED.match(inc))
        elif inc.startswith(('resources/', 'cloudlink/')):
            ok = True
        else:
            ok = kind_of(inc, kinds) == 'compute'
        if not ok:
            bad.append((text[:m.start()].count(chr(10)) + 1, inc))
    return bad


# (file, its kind in the lists, an include, whether the rule refuses it)
SELF_TEST = [
    ('render/Scene.cpp', None, 'ui/Progress.h', True),
    ('render/Scene.h', None, '  #  include "ui/AlphaMessage.h"', True),
    ('render/Scene.cpp', None, 'app/Feedback.h', False),
    ('render/Scene.cpp', None, 'platform/afx/Afx.h', False),
    ('render/ColorTable.cpp', 'compute', 'platform/afx/Afx.h', True),
    ('render/ColorTable.cpp', 'compute', 'app/Feedback.h', False),
    ('tin/Calc.cpp', None, 'ui/Progress.h', True),
    ('tin/Calc.cpp', None, 'tin/CalcDlg.h', True),
    ('tin/Calc.cpp', None, 'platform/gdi/Gdi.h', False),
    ('tin/CalcDlg.cpp', 'ui', 'ui/Progress.h', False),
]


def self_test():
    failed = 0
    for path, kind, inc, refused in SELF_TEST:
        kinds = {'tin/CalcDlg.cpp': 'ui'}
        if kind:
            kinds[path] = kind
        line = inc if '#' in inc else f'#include "{inc}"'
        if bool(bad_includes(path, f'// {path}\n{line}\n', kinds)) != refused:
            print(f'self-test: {path} ({kind or "unlisted"}): "{inc.strip()}" should be '
                  f'{"refused" if refused else "allowed"}')
            failed = 1
    return failed


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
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
        text = open(os.path.join(ROOT, path), encoding='utf-8', errors='replace').read()
        if kind == 'compute' and path.endswith('.cpp') and path.split('/')[0] in COMPUTE_FOLDERS:
            n = text.count('\n')
            lines[path.split('/')[0]] += n
            total[path.split('/')[0]] += n
        bad += [f'{path}:{n}: includes {inc}' for n, inc in bad_includes(path, text, kinds)]
    if '--share' in sys.argv:
        for folder in COMPUTE_FOLDERS:
            if total[folder]:
                print(f'{folder:12} {lines[folder]:6} of {total[folder]:6} lines ({100 * lines[folder] / total[folder]:.0f} %)')
        print(f'computations in terrava_compute: {sum(lines.values())} of {sum(total.values())} lines '
              f'({100 * sum(lines.values()) / max(1, sum(total.values())):.0f} %)')
    if bad:
        print('computations including window code, or render/ including ui/ (cmake/layers/*.txt says which files '
              'are windows):')
        print('\n'.join(bad))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
