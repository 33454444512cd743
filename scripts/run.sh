#!/usr/bin/env bash
# Installs what is missing, builds Quorvane, adds it to the desktop's application menu
# and starts it in the current X session.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build --target quorvane
# The desktop's menu, autostart and window switchers show Quorvane with its logo.
bash scripts/install-desktop-entry.sh build/src/quorvane
exec ./build/src/quorvane "$@"
