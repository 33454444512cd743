#!/usr/bin/env bash
# Opening the list of many texts, key to painted window, for Quorvane's
# picker and for CopyQ's main window in one run, on one private X server.
#
#   bench/tools/open_vs_copyq.sh BUILD_DIR [ITEMS] [ROUNDS]
#
# Both programs are timed the same way, from the key press: to the window
# being mapped, and to its first paint after that (key_to_redraw). The
# picker opens on a held Ctrl+V; the 0.3 s hold it waits for by design is
# taken off its figures. CopyQ's window is shown by a global shortcut
# running its own toggle command, as a user would set it up. Between rounds
# Escape closes the picker and CopyQ's hide command its window. Printed last: the medians of both programs and
# Quorvane's as a share of CopyQ's. Needs what search_vs_copyq.sh needs.
set -euo pipefail
build=$(realpath "${1:?build folder}")
items=${2:-10000}
rounds=${3:-7}
source "$(dirname "$0")/peer_session.sh"

# ROUNDS openings with CHORD, each line kept in FILE; CLOSE hides the window
# again between rounds.
openRounds() {
    local file=$1 chord=$2 close=$3; shift 3
    for _ in $(seq "$rounds"); do
        "$build/bench/key_to_redraw" --settle-ms 300 "$@" "$chord" | head -1 | tee -a "$file"
        $close
    done
}
escape() { "$build/bench/key_to_redraw" --settle-ms 300 Escape >/dev/null; }
# Escape in CopyQ's window does not always hide it; its own command does.
hideCopyQ() { copyq hide >/dev/null 2>&1; sleep 0.5; }

# The median of the figure after WORD ("mapped", "painted") in FILE.
median() {
    { grep -o "$1 *[0-9.]*" "$2" 2>/dev/null || true; } | awk '{print $2}' | sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "nan"}'
}

echo "== Quorvane, $items texts (hold of 300 ms taken off)"
startQuorvane
# Once, so that the history is in before the rounds.
xdotool keydown ctrl+v; sleep 0.8; xdotool keyup ctrl+v
waitFor PICKER_OPEN
sleep 1; xdotool key Escape
openRounds "$work/ours" ctrl+v escape --minus-ms 300
stopQuorvane

# Without CopyQ on the machine, Quorvane's rounds alone.
if command -v copyq >/dev/null; then
    echo "== $(copyq --version 2>/dev/null | head -1), $items texts"
    startCopyQ
    openRounds "$work/peer" ctrl+alt+q hideCopyQ
    stopCopyQ
fi

echo "== medians over $rounds rounds"
for figure in mapped painted; do
    ours=$(median "$figure" "$work/ours")
    peer=$(median "$figure" "$work/peer")
    awk -v f="$figure" -v a="$ours" -v b="$peer" \
        'BEGIN { printf "%-8s Quorvane %7.1f ms   CopyQ %7.1f ms   ratio %.2f\n", f, a, b, (b + 0 > 0 ? a / b : 0) }'
done
