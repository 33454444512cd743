#!/usr/bin/env bash
# The menu of one text item, short or large, key to painted menu, for Quorvane's item
# menu and for CopyQ's context menu in one run, on one private X server.
#
#   bench/tools/menu_vs_copyq.sh BUILD_DIR [ROUNDS]
#
# Each program takes the same texts in by a copy, as a user makes it: a
# one-line note, 5.5 MB of lines that each hold an address, a phone number, a date and a link,
# then 4.4 MB of links. With the item highlighted, the Menu key opens its
# menu; key_to_redraw times the menu being mapped and its first paint.
# Printed last: the medians of both programs per text, and Quorvane's as a
# share of CopyQ's. Needs what search_vs_copyq.sh needs.
set -euo pipefail
build=$(realpath "${1:?build folder}")
rounds=${2:-7}
items=20
source "$(dirname "$0")/peer_session.sh"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def write(name, size, line):
    out, n, i = [], 0, 0
    while n < size:
        s = line(i); out.append(s); n += len(s); i += 1
    open(f"{work}/{name}.txt", "w").write("".join(out))
write("mixed", 5500 * 1000, lambda i: "Line %d: mail ann%d@example.com or call +1 (555) 123-%d before March %d, 2025; "
      "see https://example.com/page/%d for more.\n" % (i, i, 1000 + i % 9000, 1 + i % 28, i))
write("links", 4400 * 1000, lambda i: "https://example.com/articles/%d/how-to-keep-a-clipboard-history-%d\n" % (i, i % 97))
write("short", 1, lambda i: "Lunch with the design team on Friday at noon\n")
PY

# Copies FILE as another program would, and keeps it offered until the
# next copy; the owner is stopped by its id.
copyFile() {
    [ -n "${owner:-}" ] && kill "$owner" 2>/dev/null || true
    xclip -quiet -selection clipboard -i "$1" >/dev/null 2>&1 &
    owner=$!
}

# ROUNDS menus opened with the Menu key, each line kept in FILE; Escape
# closes the menu between rounds.
menuRounds() {
    local file=$1
    for _ in $(seq "$rounds"); do
        "$build/bench/key_to_redraw" --settle-ms 300 Menu | head -1 | tee -a "$file"
        "$build/bench/key_to_redraw" --settle-ms 300 Escape >/dev/null
    done
}

median() {
    { grep -o "$1 *[0-9.]*" "$2" 2>/dev/null || true; } | awk '{print $2}' | sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "nan"}'
}

for text in ${MENU_TEXTS:-short mixed links}; do
    echo "== Quorvane, the $text text"
    startQuorvane
    copyFile "$work/$text.txt"
    waitFor CLIPBOARD_CAPTURE
    sleep 1
    xdotool keydown ctrl+v; sleep 0.8; xdotool keyup ctrl+v
    waitFor PICKER_OPEN
    sleep 1; xdotool key Down; sleep 0.5
    menuRounds "$work/ours-$text"
    stopQuorvane

    # Without CopyQ on the machine, Quorvane's rounds alone.
    command -v copyq >/dev/null || continue
    echo "== $(copyq --version 2>/dev/null | head -1), the $text text"
    startCopyQ
    copyFile "$work/$text.txt"
    for _ in $(seq 100); do [ "$(copyq read 0 | head -c 40)" = "$(head -c 40 "$work/$text.txt")" ] && break; sleep 0.2; done
    copyq show; sleep 1
    xdotool key Home; sleep 0.5
    menuRounds "$work/peer-$text"
    stopCopyQ
done
[ -n "${owner:-}" ] && kill "$owner" 2>/dev/null || true

echo "== medians over $rounds rounds"
for text in ${MENU_TEXTS:-short mixed links}; do
    for figure in mapped painted; do
        ours=$(median "$figure" "$work/ours-$text")
        peer=$(median "$figure" "$work/peer-$text")
        awk -v t="$text" -v f="$figure" -v a="$ours" -v b="$peer" \
            'BEGIN { printf "%-6s %-8s Quorvane %7.1f ms   CopyQ %7.1f ms   ratio %.2f\n", t, f, a, b, (b + 0 > 0 ? a / b : 0) }'
    done
done
