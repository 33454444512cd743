#!/usr/bin/env bash
# Installs what is missing, builds Quorvane with its tests and runs the whole suite.
# The X11 tests start their own Xvfb, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Optimised as the program ships, without debug information: the tests link
# many programs, and a failing one is rerun in a Debug build when needed.
cmake -S . -B build-tests -G Ninja -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
cmake --build build-tests
# Qt warns without a runtime folder; give the run a private one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
fi
# As many tests at a time as the build may use cores.
(cd build-tests && ctest --output-on-failure -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "$@")
# The readers of a stranger's bytes, fuzzed briefly with clang's libFuzzer.
bash scripts/fuzz.sh
