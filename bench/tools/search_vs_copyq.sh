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

work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
cleanup() { kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export HOME=$work/home DISPLAY=$display XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/Quorvane/ClipboardHistory" "$XDG_CONFIG_HOME/Quorvane"
chmod 700 "$XDG_RUNTIME_DIR"

Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &

python3 - "$items" "$work/texts.json" <<'PY'
import json, random, sys, uuid
n, out = int(sys.argv[1]), sys.argv[2]
random.seed(7)
words = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa "
         "quebec romeo sierra tango uniform victor whiskey xray yankee zulu").split()
texts = [" ".join(random.choice(words) for _ in range(8)) + f" {i}" for i in range(n)]
json.dump(texts, open(out, "w"))
import os
history = [{"content": t, "id": str(uuid.uuid4()).upper(), "isCode": False, "isFile": False, "isImage": False,
            "isMarkdown": False, "isMerged": False, "mergedCount": 0, "preview": t,
            "timestamp": 818989775.0 - i * 60} for i, t in enumerate(texts)]
data = os.environ["XDG_DATA_HOME"] + "/Quorvane/ClipboardHistory/history.json"
json.dump(history, open(data, "w"))
settings = {"values": {"hasCompletedOnboarding": {"bool": True}, "hasSetInitialLoginItem": {"bool": True}},
            "version": 1}
json.dump(settings, open(os.environ["XDG_CONFIG_HOME"] + "/Quorvane/settings.json", "w"))
PY

log=$XDG_DATA_HOME/Quorvane/quorvane.log
waitFor() { for _ in $(seq 300); do grep -q "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done; echo "no $1" >&2; exit 1; }

echo "== Quorvane, $items texts"
dbus-run-session -- "$build/src/quorvane" >/dev/null 2>&1 &
waitFor EVENT_TAP_ACTIVE
xdotool keydown ctrl+v; sleep 0.8; xdotool keyup ctrl+v
waitFor PICKER_OPEN
sleep 0.5
# The search field lies at a fixed place in the picker's header.
eval "$(xdotool getactivewindow getwindowgeometry --shell)"
xdotool mousemove $((X + 371)) $((Y + 27)) click 1
"$build/bench/key_to_redraw" --settle-ms 300 "${keys[@]}"
xdotool key Escape
pkill -f "$build/src/quorvane" || true

echo "== $(copyq --version 2>/dev/null | head -1), $items texts"
copyq >/dev/null 2>&1 &
for _ in $(seq 100); do copyq count >/dev/null 2>&1 && break; sleep 0.1; done
copyq config maxitems "$items" >/dev/null
python3 - "$work/texts.json" <<'PY'
import json, subprocess, sys
texts = json.load(open(sys.argv[1]))[::-1]
for k in range(0, len(texts), 500):
    subprocess.run(["copyq", "add", "--"] + texts[k:k + 500], check=True)
PY
copyq show; sleep 1
"$build/bench/key_to_redraw" --settle-ms 300 "${keys[@]}"
copyq exit >/dev/null 2>&1 || true
