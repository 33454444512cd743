#!/usr/bin/env bash
# Installs what is missing, builds Quorvane with its tests and runs the whole suite.
# The X11 tests start their own Xvfb, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Optimised, without debug information: the tests link many programs, and a
# failing one is rerun in a Debug build when needed. -O1 compiles the whole
# a third faster than the -O2 the program ships with, and the tests spend
# their time waiting on windows, not computing. Speed is measured in a
# build of its own (bench/).
cmake -S . -B build-tests -G Ninja -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCH=ON \
  -DQUORVANE_BENCH_IN_ALL=OFF -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG"
cmake --build build-tests
# Qt warns without a runtime folder; give the run a private one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
fi
# The X11 tests spend most of their time waiting on the X server, so the
# benchmarks and the fuzz targets build meanwhile, on what processor time
# the tests leave (niced), and their output is shown once they are done.
side=$(mktemp -d)
# In a process group of its own, so that a run that ends early, or is
# interrupted, takes the side build with it.
set -m
(
  status=0
  nice -n 15 cmake --build build-tests --target benchmarks >"$side/bench.log" 2>&1 || status=1
  nice -n 15 bash scripts/fuzz.sh --build >"$side/fuzz.log" 2>&1 || status=1
  exit "$status"
) &
side_pid=$!
set +m
trap 'kill -- -"$side_pid" 2>/dev/null || true; rm -rf "$side"' EXIT
# As many tests at a time as the build may use cores.
tests_status=0
(cd build-tests && ctest --output-on-failure -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@") || tests_status=$?
side_status=0
wait "$side_pid" || side_status=$?
if [ "$side_status" -ne 0 ]; then
  echo "Building the benchmarks or the fuzz targets failed:"
  tail -n 60 "$side/bench.log" "$side/fuzz.log"
  exit "$side_status"
fi
if [ "$tests_status" -ne 0 ]; then
  exit "$tests_status"
fi
# The readers of a stranger's bytes, fuzzed briefly with clang's libFuzzer
# (built above; this only runs them).
bash scripts/fuzz.sh
