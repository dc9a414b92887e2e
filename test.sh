#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
#   ./test.sh             the normal (Release) build in build/
#   ./test.sh --sanitize  the whole suite built with AddressSanitizer and
#                         UndefinedBehaviorSanitizer in build-asan/ (CI runs both)
# Each stage prints its wall time.
set -euo pipefail
cd "$(dirname "$0")"

SANITIZE=0
if [ "${1:-}" = "--sanitize" ]; then SANITIZE=1; fi
SUITE=$([ $SANITIZE -eq 1 ] && echo sanitizer || echo release)

stage_start=$SECONDS
stage_done() {
  echo "== $SUITE suite: $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

./scripts/setup-deps.sh
./scripts/setup-node.sh
./scripts/check-sources.sh
stage_done "setup"

JOBS=${JOBS:-$(nproc)}
if [ $SANITIZE -eq 1 ]; then
  BUILD_DIR=${BUILD_DIR:-build-asan}
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DTERRAVA_SANITIZE=ON >/dev/null
  # A sanitizer report is only useful with its file and line: the flags that
  # give them must reach every compile.
  ./scripts/check-sanitize-flags.sh "$BUILD_DIR/compile_commands.json"
else
  BUILD_DIR=${BUILD_DIR:-build}
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
stage_done "build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
stage_done "tests"
