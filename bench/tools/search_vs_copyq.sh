#!/usr/bin/env bash
# Search keystroke with many texts, key to redraw on screen, for Quorvane's
# picker and for CopyQ's main window in one run, on one private X server.
#
#   bench/tools/search_vs_copyq.sh BUILD_DIR [ITEMS]
#
# BUILD_DIR is a Release build with QUORVANE_BUILD_BENCH=ON (it holds
# src/quorvane and bench/key_to_redraw). Needs Xvfb, openbox, xdotool and
# copyq. Both programs get the same ITEMS texts (10,000 by default).
set -euo pipefail
build=$(realpath "${1:?build folder}")
items=${2:-10000}
keys=(k i l o BackSpace BackSpace BackSpace BackSpace d e l t BackSpace BackSpace BackSpace BackSpace)
source "$(dirname "$0")/peer_session.sh"

echo "== Quorvane, $items texts"
startQuorvane
xdotool keydown ctrl+v; sleep 0.8; xdotool keyup ctrl+v
waitFor PICKER_OPEN
sleep 0.5
# The search field lies at a fixed place in the picker's header.
eval "$(xdotool getactivewindow getwindowgeometry --shell)"
xdotool mousemove $((X + 371)) $((Y + 27)) click 1
"$build/bench/key_to_redraw" --settle-ms 300 "${keys[@]}"
xdotool key Escape
stopQuorvane

echo "== $(copyq --version 2>/dev/null | head -1), $items texts"
startCopyQ
copyq show; sleep 1
"$build/bench/key_to_redraw" --settle-ms 300 "${keys[@]}"
stopCopyQ
