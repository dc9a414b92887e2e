#!/usr/bin/env bash
# Builds the libFuzzer targets of the document-file readers with clang into
# build-fuzz/ and runs each for the given number of seconds (default 60),
# starting from the fixture files of the matching kind. Not part of the tests.
#   ./fuzz.sh [seconds] [target...]      e.g. ./fuzz.sh 300 FuzzVewFile
set -euo pipefail
cd "$(dirname "$0")"

SECONDS_EACH=${1:-60}
shift || true

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "installing clang and its fuzzer runtime"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends clang libclang-rt-dev cmake ninja-build >/dev/null
fi

# A smaller quarantine than AddressSanitizer's 256 MB: freed memory comes back
# while it is still mapped, so that a target making and dropping many models per
# input is not slowed down by fresh pages (a use after free is still found
# while the block is in the quarantine). Options given from outside stand.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

# The store targets (fuzz/store) link the system's own libraries from the
# Release build; without it they are left out.
if ! { cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null &&
       cmake --build build -j 2 --target terrava_core terrava_resources platform_afx platform_user platform_res \
         platform_gdi platform_fs platform_kernel platform_base >/dev/null; }; then
  echo "the Release build failed (./test.sh installs what it needs): the store targets are left out"
fi

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j 2

# Seeds of each target: fixture files of its kind, good and bad.
seeds_of() {
  case "$1" in
    FuzzRndText) ls tests/app/data/*.RND tests/app/data/bad/*.RND ;;
    FuzzBndList) ls tests/app/data/*.bnd tests/app/data/bad/*.BND ;;
    FuzzTriFile) ls tests/app/data/bad/*.TRI ;;
    FuzzVewFile) ls tests/app/data/bad/*.VEW ;;
    FuzzContourLevels) ls tests/app/data/bad/*.CT2 ;;
    FuzzSettingsText) ls tests/app/data/bad/*.para ;;
    FuzzAlgText) ls tests/alignment/data/golden/*.ALG tests/alignment/data/bad/*.ALG ;;
    FuzzRsnText) ls tests/alignment/data/golden/*.RSN tests/alignment/data/bad/*.RSN ;;
    FuzzYsoText) ls tests/alignment/data/golden/*.YSO tests/alignment/data/bad/*.YSO ;;
    FuzzSectionText) ls tests/alignment/data/golden/*.ODN tests/alignment/data/golden/*.JDN tests/alignment/data/bad/*.ODN tests/alignment/data/bad/*.JDN ;;
    FuzzQdnText) ls tests/alignment/data/golden/*.QDN tests/alignment/data/bad/*.QDN ;;
    FuzzRouteSima) ls tests/alignment/data/golden/*.SIM tests/alignment/data/bad/*.SIM ;;
    FuzzLazFile) ls ../shared/data/las-samples/*.la[sz] ../../shared/data/las-samples/*.la[sz] ;;
    FuzzLazChunk|FuzzMshText|FuzzPointText|FuzzDxfFile|FuzzLandXml) ls fuzz/seeds/"$1"/* ;;
    *) true ;;
  esac 2>/dev/null
}

# Options of each target. The point-cloud samples are up to 600 KB: copying an
# input that size into the file in memory took most of the time (a few hundred
# inputs a second); the first 64 KB hold the header, the records and the first
# chunks, which is all one input needs to reach the reader's branches.
options_of() {
  case "$1" in
    FuzzLazFile) echo "-max_len=65536" ;;
    *) true ;;
  esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build-fuzz/Fuzz* build-fuzz/store/Fuzz*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
status=0
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  mkdir -p "$corpus"
  for s in $(seeds_of "$t"); do cp -n "$s" "$corpus/" 2>/dev/null || true; done
  program=./$t
  [ -x "build-fuzz/store/$t" ] && program=./store/$t
  echo "== $t: ${SECONDS_EACH} s"
  if ! (cd build-fuzz && "$program" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$t-" \
        $(options_of "$t") "corpus/$t" 2>&1 | tail -n 4); then
    echo "$t found a failure (see build-fuzz/$t-*)"; status=1
  fi
done
exit $status
