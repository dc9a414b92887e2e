#!/usr/bin/env bash
# Builds the libFuzzer targets of the document-file readers with clang into
# build-fuzz/ and runs each for the given number of seconds (default 60),
# starting from its seeds (fuzz/targets.txt, which lists the targets). The tests
# run every target once over its seeds (fuzz/Corpus.cmake); this is the search.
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
       cmake --build build -j 2 --target terrava_compute terrava_resources platform_afx_base platform_res \
         platform_gdi platform_fs platform_kernel platform_base >/dev/null; }; then
  echo "the Release build failed (./test.sh installs what it needs): the store targets are left out"
fi

cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j 2

# The targets, their seeds and options: fuzz/targets.txt.
shopt -s nullglob nocaseglob
field_of() {   # field_of NAME seeds|options (libFuzzer's; "+" words are the corpus program's)
  awk -v name="$1" -v want="$2" '$1 == name {
      for (i = 2; i <= NF; i++) {
        c = substr($i, 1, 1)
        if ((want == "options" && c == "-") || (want == "seeds" && c != "-" && c != "+")) print $i
      } }' fuzz/targets.txt
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in $(awk '$1 ~ /^Fuzz/ { print $1 }' fuzz/targets.txt); do
    if [ -x "build-fuzz/$t" ] || [ -x "build-fuzz/store/$t" ]; then targets+=("$t"); else echo "== $t: not built"; fi
  done
fi
# Each run's whole output goes to build-fuzz/logs/<target>.log; one line a target
# sums it up: runs, runs a second, coverage (edges), corpus size, new inputs, and
# the finding (libFuzzer stops at the first, writing it to build-fuzz/<target>-*).
summary() {   # summary TARGET LOG STATUS
  awk -v t="$1" -v failed="$3" '
    /^stat::number_of_executed_units:/ { runs = $2 }
    /^stat::average_exec_per_sec:/ { rate = $2 }
    /^stat::new_units_added:/ { added = $2 }
    /cov: [0-9]+/ { for (i = 1; i < NF; i++) { if ($i == "cov:") cov = $(i + 1); if ($i == "corp:") corp = $(i + 1) } }
    /^SUMMARY: / { sub(/^SUMMARY: /, ""); finding = $0 }
    /Test unit written to / { sub(/.*Test unit written to /, ""); unit = $0 }
    END {
      sub(/\/.*/, "", corp)
      printf "%s: %s runs, %s exec/s, cov %s, corpus %s, %s new; ", t, runs, rate, cov, corp, added
      if (failed) printf "FINDING: %s (%s)\n", finding ? finding : "the run failed", unit; else print "no finding"
    }' "$2"
}

status=0
mkdir -p build-fuzz/logs
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  mkdir -p "$corpus"
  for pattern in $(field_of "$t" seeds); do
    for s in $pattern; do
      [ -f "$s" ] && cp -n "$s" "$corpus/$(basename "$(dirname "$s")")-$(basename "$s")" 2>/dev/null || true
    done
  done
  options=$(field_of "$t" options)
  program=./$t
  [ -x "build-fuzz/store/$t" ] && program=./store/$t
  log=build-fuzz/logs/$t.log
  failed=
  if ! (cd build-fuzz && "$program" -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$t-" \
        $options "corpus/$t") >"$log" 2>&1; then
    failed=1; status=1
  fi
  summary "$t" "$log" "$failed"
done
exit $status
