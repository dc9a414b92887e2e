#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
#   ./test.sh             the normal (Release) build in build/
#   ./test.sh --sanitize  the whole suite built with AddressSanitizer and
#                         UndefinedBehaviorSanitizer in build-asan/ (CI runs both)
#   ./test.sh --tsan      the test programs that run work on several threads and
#                         need no windows, built with ThreadSanitizer in build-tsan/
#                         (TSAN_PROGRAMS below); any race reported fails them
# Each stage prints its wall time. The run ends by saying how many tests were
# skipped and which (scripts/skipped-tests.py), so that a skip cannot hide.
set -euo pipefail
cd "$(dirname "$0")"

SANITIZE=0
TSAN=0
if [ "${1:-}" = "--sanitize" ]; then SANITIZE=1; fi
if [ "${1:-}" = "--tsan" ]; then TSAN=1; fi
SUITE=$([ $SANITIZE -eq 1 ] && echo sanitizer || ([ $TSAN -eq 1 ] && echo race) || echo release)

# The race build's programs: the computations' tests whose code runs OpenMP
# loops or threads of its own (the TIN's passes, memory order and fingerprints;
# contour listing and walks; the mesh node loop; the surface bands and picking;
# point grids; sections; LAZ decoding and the exporters; the LandXML scan
# thread and TIN reading; image merging; the load-following thread count).
# The window tests stay out: Qt is not built with the sanitizer, and what it
# does on its threads would be reported as races of ours.
TSAN_PROGRAMS="tin contour mesh render points sections exchange xml background app"

stage_start=$SECONDS
stage_done() {
  echo "== $SUITE suite: $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

./scripts/setup-deps.sh
./scripts/setup-node.sh
./scripts/check-sources.sh
python3 scripts/skipped-tests.py --self-test
stage_done "setup"

# ctest with every test's whole output kept in <build>/ctest-results.xml; then
# the skipped tests, whether the run passed or not.
run_ctest() {
  local results status=0
  results="$(cd "$BUILD_DIR" && pwd)/ctest-results.xml"
  rm -f "$results"
  ctest --test-dir "$BUILD_DIR" --output-on-failure --output-junit "$results" \
    --test-output-size-passed 268435456 "$@" || status=$?
  stage_done "tests"
  python3 scripts/skipped-tests.py "$SUITE" "$results" || status=1
  return $status
}

JOBS=${JOBS:-$(nproc)}
if [ $TSAN -eq 1 ]; then
  BUILD_DIR=${BUILD_DIR:-build-tsan}
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Tsan -DTERRAVA_TSAN=ON >/dev/null
  targets=() tests=()
  for p in $TSAN_PROGRAMS; do targets+=("tests_${p}_compute"); tests+=("${p}_compute"); done
  cmake --build "$BUILD_DIR" -j "$JOBS" --target Cloudlink exchange_test_cloudlink_partial exchange_test_scanlink \
    "${targets[@]}"
  stage_done "build"
  run_ctest -j "$JOBS" -R "^($(IFS='|'; echo "${tests[*]}"))\$"
  exit 0
elif [ $SANITIZE -eq 1 ]; then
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
run_ctest -j "$JOBS"
