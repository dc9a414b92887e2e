#!/usr/bin/env bash
# Seams the compiler cannot see: Qt only in platform/qt, files opened only
# through the layer (build tools, such as resources/strokefont and resources/icons,
# open their inputs and outputs directly), computations that include no window
# header (scripts/check-layers.py; the link of compute_link_check checks the
# calls), and numbers from files read by the one number reader.
set -euo pipefail
cd "$(dirname "$0")/.."

dirs=$(ls -d app tin render ui frame modes points contour mesh alignment sections background \
  dxf xml exchange tools viewer resources platform tests bench 2>/dev/null || true)
fail=0

qt=$(grep -rnE '^\s*#\s*include\s*[<"](Q[A-Za-z]|qt[a-z]*/)' $dirs --include='*.h' --include='*.cpp' \
  | grep -v '^platform/qt/' || true)
if [ -n "$qt" ]; then
  echo "Qt headers outside platform/qt:"; echo "$qt"; fail=1
fi

raw=$(grep -rnE '\b(fopen|ifstream|ofstream|fstream)\b' $dirs --include='*.h' --include='*.cpp' \
  | grep -vE '^(platform/|tests/support/|bench/|resources/strokefont/|resources/icons/)' || true)
if [ -n "$raw" ]; then
  echo "files opened around the layer (use kfopen or the file API of platform/fs):"; echo "$raw"; fail=1
fi
if ! python3 scripts/check-layers.py --self-test || ! python3 scripts/check-layers.py; then fail=1; fi

# Numbers from files go through the one number reader; a prefix parser elsewhere
# says on its line why it reads no file data (scripts/check-number-parsers.py,
# which first checks itself on lines it must and must not list).
if ! python3 scripts/check-number-parsers.py --self-test || ! python3 scripts/check-number-parsers.py; then fail=1; fi
exit $fail
