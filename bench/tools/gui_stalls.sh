#!/usr/bin/env bash
# The longest GUI stall of every path whose cost grows with an input, in one
# run: each *Stall_bench (and the backup import) prints its paths' stall_ms,
# then the paths CopyQ shares with us (a copy, the item's menu) are timed
# beside it from outside, as a user would feel them.
#
#   bench/tools/gui_stalls.sh BUILD_DIR
#
# The goal is no stall over 100 ms on any path; thumbnails and copies may
# go on longer in the background.
set -uo pipefail
build=$(realpath "${1:?build folder}")
here=$(dirname "$0")

for bench in "$build"/bench/*Stall_bench "$build"/bench/HistoryBackup_bench; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bench" --benchmark_counters_tabular=true 2>/dev/null \
        | grep -E '^(BM_|Benchmark|-)' || echo "(failed)"
done

for peer in capture_vs_copyq.sh menu_vs_copyq.sh; do
    [ -x "$here/$peer" ] || [ -f "$here/$peer" ] || continue
    echo "== $peer"
    bash "$here/$peer" "$build" || echo "(failed)"
done
