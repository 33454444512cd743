#!/usr/bin/env bash
# How long a copy made in another program holds the GUI, for Quorvane and
# for CopyQ in one run, on one private X server with a tray: an 18 MB text
# (200,000 lines with an address, a phone number, a date and a link), an
# 8 MB copy offered only as RTF, a 3 MB HTML copy with code in it, an owner
# whose TARGETS lists 200,000 made-up types, one listing 1,000,000 entries
# that go round three types, and an owner taking the clipboard 300 times a
# second (5 s; 60 s with --full).
#
#   bench/tools/capture_vs_copyq.sh BUILD_DIR [--full] [PATH...]
#
# PATH: only the paths so named (text, rtf, html, targets, repeated, churn).
# Both programs are measured the same way, from outside: gui_ping asks a
# window of the program (its tray icon) for a sign of life every 5 ms, as
# the window manager's ping does, and the longest wait for an answer is
# the longest the program's GUI thread held still. It runs from the copy
# until the program has it (and 2 s more); for the hostile owners, until
# a plain copy made after them has arrived. QUORVANE_BINARY measures
# another build of the program (say, the one before a change).
set -euo pipefail
build=$(realpath "${1:?build folder}")
shift
full=0
only=()
for arg in "$@"; do
    if [ "$arg" = --full ]; then full=1; else only+=("$arg"); fi
done
items=10
source "$(dirname "$0")/peer_session.sh"
churnSeconds=$([ "$full" = 1 ] && echo 60 || echo 5)

wanted() { [ ${#only[@]} -eq 0 ] && return 0; local p; for p in "${only[@]}"; do [ "$p" = "$1" ] && return 0; done; return 1; }

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
with open(f"{work}/contacts.txt", "w") as f:
    for i in range(200000):
        f.write(f"{i} Harbour St, Springfield {10000 + i % 89999}, +1 555 {100 + i % 900}-{1000 + i % 9000}, "
                f"2025-{1 + i % 12:02d}-{1 + i % 28:02d}, https://ex.com/{i}\n")
rtf = ["{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\n{\\colortbl;\\red0\\green0\\blue0;}\n\\f0\\fs24\n"]
size, i = len(rtf[0]), 0
while size < 8 << 20:
    line = (f"\\b Section {i}\\b0  reports \\i steady\\i0  figures for quarter {i % 4 + 1} and caf\\'e9 sales of "
            f"{i * 37 % 1000} units.\\par\n")
    rtf.append(line); size += len(line); i += 1
rtf.append("}")
open(f"{work}/report.rtf", "w").write("".join(rtf))
html, text, size, i = ["<html><body>\n"], [], 0, 0
while size < 3 << 20:
    h = f"<p>Call <code>configure_{i}()</code> before <b>start</b>, then read <code>state.{i}</code>.</p>\n"
    html.append(h); text.append(f"Call configure_{i}() before start, then read state.{i}.\n"); size += len(h); i += 1
html.append("</body></html>\n")
open(f"{work}/page.html", "w").write("".join(html))
open(f"{work}/page.txt", "w").write("".join(text))
PY

trayer --edge top --widthtype pixel --width 200 --heighttype pixel --height 28 >/dev/null 2>&1 &

# The owner of one copy, kept running on an input of its own until
# stopOwner; its output goes to $work/owner.out.
startOwner() {
    rm -f "$work/owner.in" "$work/owner.out"
    mkfifo "$work/owner.in"
    # Not holding the ping's input open, which would keep it from ending.
    "$@" <"$work/owner.in" >"$work/owner.out" 2>/dev/null 8>&- &
    ownerPid=$!
    exec 7>"$work/owner.in"
}
stopOwner() {
    echo exit >&7 2>/dev/null || true
    exec 7>&-
    stopPid "$ownerPid"
}

# gui_ping on the program's window until stopPing, which prints its
# longest wait in ms.
startPing() {
    rm -f "$work/ping.in"
    mkfifo "$work/ping.in"
    "$build/bench/gui_ping" "$1" <"$work/ping.in" >"$work/ping.out" 7>&- &
    pingPid=$!
    exec 8>"$work/ping.in"
}
stopPing() {
    exec 8>&-
    wait "$pingPid" || true
    awk '{print $2}' "$work/ping.out"
}

# How many copies the program has taken in so far.
capturesOf() {
    if [ "$1" = Quorvane ]; then grep -c CLIPBOARD_CAPTURE "$log" 2>/dev/null || true
    else copyq count 2>/dev/null || echo 0; fi
}
# Waits (at most SECONDS) until the program has taken in more than COUNT copies.
waitForCapture() {
    local program=$1 count=$2 seconds=$3
    for _ in $(seq $((seconds * 10))); do
        [ "$(capturesOf "$program")" -gt "$count" ] && return 0
        sleep 0.1
    done
    return 1
}

plainCopyAfter() {
    local program=$1 before
    before=$(capturesOf "$program")
    printf 'plain copy %s' "$RANDOM" | xclip -selection clipboard >/dev/null 2>&1 7>&- 8>&-
    waitForCapture "$program" "$before" 120 || echo "   ($program did not take in the plain copy after it)" >&2
}

# One path for PROGRAM (pid PID): its longest wait, printed.
measure() {
    local program=$1 pid=$2 path=$3 before
    before=$(capturesOf "$program")
    startPing "$pid"
    case $path in
    text) startOwner xclip -quiet -selection clipboard -i "$work/contacts.txt" ;;
    rtf) startOwner xclip -quiet -selection clipboard -t text/rtf -i "$work/report.rtf" ;;
    html) startOwner "$build/tests/qvrawowner" "UTF8_STRING=$work/page.txt" "text/html=$work/page.html" ;;
    targets) startOwner "$build/tests/qvhostileowner" targets 200000 200000 ;;
    repeated) startOwner "$build/tests/qvhostileowner" targets 1000000 3 ;;
    churn) startOwner "$build/tests/qvhostileowner" churn 300 ;;
    esac
    case $path in
    text | rtf | html)
        waitForCapture "$program" "$before" 120 || echo "   ($program did not take in the $path copy)" >&2
        sleep 2
        ;;
    targets | repeated)
        sleep 10
        plainCopyAfter "$program"
        ;;
    churn)
        sleep "$churnSeconds"
        stopOwner
        plainCopyAfter "$program"
        ;;
    esac
    stopPing
    [ "$path" = churn ] || stopOwner
}

allPaths=(text rtf html targets repeated churn)
declare -A ours peer

for program in Quorvane CopyQ; do
    if [ "$program" = Quorvane ]; then
        startQuorvane
        pid=$(cat "$work/quorvane.pid")
        echo "== Quorvane ($binary)"
    else
        startCopyQ
        pid=$copyqPid
        echo "== $(copyq --version 2>/dev/null | head -1)"
    fi
    for path in "${allPaths[@]}"; do
        wanted "$path" || continue
        ms=$(measure "$program" "$pid" "$path")
        printf '   %-9s longest GUI stall %8s ms\n' "$path" "$ms"
        if [ "$program" = Quorvane ]; then ours[$path]=$ms; else peer[$path]=$ms; fi
    done
    if [ "$program" = Quorvane ]; then stopQuorvane; else stopCopyQ; fi
done

echo "== longest GUI stall, ms"
printf '%-9s %10s %10s %8s\n' path Quorvane CopyQ ratio
for path in "${allPaths[@]}"; do
    wanted "$path" || continue
    awk -v p="$path" -v a="${ours[$path]}" -v b="${peer[$path]}" \
        'BEGIN { printf "%-9s %10.0f %10.0f %8.2f\n", p, a, b, (b > 0 ? a / b : 0) }'
done
