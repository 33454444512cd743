#!/usr/bin/env bash
# Opening the list of many texts, key to painted window, for Quorvane's
# picker and for CopyQ's main window in one run, on one private X server.
#
#   bench/tools/open_vs_copyq.sh BUILD_DIR [ITEMS] [ROUNDS]
#
# The picker opens on a held Ctrl+V; the 0.3 s hold it waits for by design
# is taken off its figures. CopyQ's window is shown by a global shortcut
# running its own toggle command, as a user would set it up. Escape closes
# each window between rounds. Needs what search_vs_copyq.sh needs.
set -euo pipefail
build=$(realpath "${1:?build folder}")
items=${2:-10000}
rounds=${3:-7}
source "$(dirname "$0")/peer_session.sh"

echo "== Quorvane, $items texts (hold of 300 ms taken off)"
startQuorvane
# Once, so that the history is in before the rounds.
xdotool keydown ctrl+v; sleep 0.8; xdotool keyup ctrl+v
waitFor PICKER_OPEN
sleep 1; xdotool key Escape
for _ in $(seq "$rounds"); do
    "$build/bench/key_to_redraw" --settle-ms 300 --minus-ms 300 ctrl+v | head -1
    "$build/bench/key_to_redraw" --settle-ms 300 Escape >/dev/null
done
stopQuorvane

echo "== $(copyq --version 2>/dev/null | head -1), $items texts"
startCopyQ
for _ in $(seq "$rounds"); do
    "$build/bench/key_to_redraw" --settle-ms 300 ctrl+alt+q | head -1
    "$build/bench/key_to_redraw" --settle-ms 300 Escape >/dev/null
done
stopCopyQ
