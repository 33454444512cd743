#!/usr/bin/env bash
# Builds every fuzz target as a libFuzzer program with clang (and the address
# and undefined behaviour sanitizers) and runs each for a fixed number of
# inputs from a fixed seed, so that a run is the same every time: a finding
# fails the run the same way on every machine. New inputs go to a scratch
# folder; the committed corpora are only read.
#
#   bash scripts/fuzz.sh [RUNS]      (2000 inputs per target by default)
#   bash scripts/fuzz.sh --build     (only builds them)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
if [ "${1:-}" = --build ]; then
  build_only=true
  shift
fi
runs=${1:-2000}
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUORVANE_FUZZ=ON -DQUORVANE_BUILD_BENCH=OFF >/dev/null
targets=()
for src in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" _fuzz.cpp)
  targets+=("${name}_fuzzer")
done
cmake --build build-fuzz --target "${targets[@]}"
if $build_only; then
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets are independent: they run side by side, as many at a time as
# the build may use cores.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
fuzz_one() {
  local program=$1 name=${1%_fuzzer}
  mkdir -p "$scratch/$name"
  if build-fuzz/tests/fuzz/"$program" -seed=1 -runs="$runs" -print_final_stats=0 \
      "$scratch/$name" "tests/fuzz/corpus/$name" >"$scratch/$name.log" 2>&1; then
    echo ok >"$scratch/$name.status"
  else
    echo found >"$scratch/$name.status"
  fi
}
export -f fuzz_one
export scratch runs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one {}'
status=0
for program in "${targets[@]}"; do
  name=${program%_fuzzer}
  if [ "$(cat "$scratch/$name.status" 2>/dev/null)" = ok ]; then
    echo "fuzz $name: $runs inputs, nothing found"
  else
    echo "fuzz $name: FOUND a fault (its input is in the log below)"
    tail -60 "$scratch/$name.log"
    status=1
  fi
done
exit "$status"
