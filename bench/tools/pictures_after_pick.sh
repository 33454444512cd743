#!/usr/bin/env bash
# Pictures copied one after another right after a pick, as a user takes
# screenshots once the picker went away: how long the GUI thread keeps the
# display server waiting meanwhile (gui_ping, from outside), and the stalls
# the program logs itself.
#
#   bench/tools/pictures_after_pick.sh BUILD_DIR [PICTURES] [INTERVAL_S]
#
# A history of 200 texts; the picker is opened by a held Ctrl+V and closed
# by a pick (Return), then PICTURES full-screen pictures (1920x1080) are
# copied, one every INTERVAL_S seconds. Printed last: the longest ping
# wait, the pings and how many waited over 100 ms, and the GUI_STALL lines.
# QUORVANE_BINARY names another build of the program to start.
set -uo pipefail
build=$(realpath "${1:?build folder}")
pictures=${2:-8}
interval=${3:-1}
items=200
source "$(dirname "$0")/peer_session.sh"

# Pictures of some detail, so that none is trivially small.
python3 - "$work" "$pictures" <<'PY'
import random, struct, sys, zlib
work, count = sys.argv[1], int(sys.argv[2])
width, height = 1920, 1080
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for n in range(1, count + 1):
    random.seed(n)
    rows = []
    for y in range(height):
        line = bytearray([0])
        for x in range(0, width, 8):
            line += bytes(((x * n + y) % 256, (y * 3 + n * 40) % 256, random.randrange(256))) * 8
        rows.append(bytes(line))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
    open(f"{work}/shot{n}.png", "wb").write(png)
PY

startQuorvane
pid=$(cat "$work/quorvane.pid")
xdotool keydown ctrl+v; sleep 0.8; xdotool keyup ctrl+v
waitFor PICKER_OPEN
sleep 1; xdotool key Return; sleep 1

rm -f "$work/ping.in"; mkfifo "$work/ping.in"
"$build/bench/gui_ping" "$pid" <"$work/ping.in" >"$work/ping.out" &
pingPid=$!
exec 8>"$work/ping.in"
sleep 1
owner=
for i in $(seq "$pictures"); do
    [ -n "$owner" ] && kill "$owner" 2>/dev/null || true
    xclip -quiet -selection clipboard -t image/png -i "$work/shot$i.png" >/dev/null 2>&1 &
    owner=$!
    sleep "$interval"
done
sleep 3
exec 8>&-
for _ in $(seq 100); do kill -0 "$pingPid" 2>/dev/null || break; sleep 0.1; done
[ -n "$owner" ] && kill "$owner" 2>/dev/null || true

echo "== captures: $(grep -c CLIPBOARD_CAPTURE "$log" || true) of $pictures pictures"
echo "== gui_ping: $(cat "$work/ping.out")"
echo "== GUI_STALL lines"
grep GUI_STALL "$log" || echo "(none)"
stopQuorvane
