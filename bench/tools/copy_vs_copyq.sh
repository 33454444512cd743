#!/usr/bin/env bash
# How soon a copy made in another program's window is read by the
# clipboard manager, Quorvane and CopyQ in one run, on one private X server
# with openbox: a Qt program with a window of its own, among OTHERS other
# programs' windows, copies a new short text 40 times. The clock runs from
# the line that tells the program to copy until the manager asks it for
# the text: the manager's first read of the copy, which Quorvane makes
# only once it knows which program copied and that it may keep the copy.
# (CaptureLatency_bench times our whole way into the history.)
#
#   bench/tools/copy_vs_copyq.sh BUILD_DIR [OTHERS]   (OTHERS: 20)
#
# QUORVANE_BINARY measures another build of the program (say, the one
# before a change).
set -euo pipefail
build=$(realpath "${1:?build folder}")
others=${2:-20}
items=10
source "$(dirname "$0")/peer_session.sh"

# Prints "median longest" in ms for the program running now.
measure() {
    python3 - "$build/tests" "$others" <<'PY'
import os, select, subprocess, sys, time
helpers, others = sys.argv[1], int(sys.argv[2])

def started(args, ready):
    p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = b""
    while ready not in line:
        line = p.stdout.readline()
        if not line:
            sys.exit(f"{args[0]} did not start")
    return p

windows = [started([f"{helpers}/qvwindow", "--title", f"other {i}", "--class", f"QvOther{i}"], b"window ")
           for i in range(others)]
owner = started([f"{helpers}/qvclipowner", "--window", "QvEditor", "--text", "start"], b"ready")
out = owner.stdout.fileno()

def lines_within(seconds):
    got, end = b"", time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0 and select.select([out], [], [], left)[0]:
        chunk = os.read(out, 4096)
        if not chunk:
            break
        got += chunk
    return got

lines_within(1.0)
samples = []
for i in range(40):
    start = time.monotonic()
    owner.stdin.write(f"copy copied text number {i}\n".encode())
    owner.stdin.flush()
    seen = b""
    while b"served" not in seen:
        if not select.select([out], [], [], 10)[0]:
            sys.exit("the copy was never read")
        seen += os.read(out, 4096)
    samples.append((time.monotonic() - start) * 1000)
    lines_within(0.2)
samples.sort()
print(f"{samples[len(samples) // 2]:.2f} {samples[-1]:.2f}")
owner.stdin.write(b"exit\n")
owner.stdin.flush()
for p in windows + [owner]:
    p.stdin.close()
for p in windows + [owner]:
    p.wait(10)
PY
}

declare -A median longest
for program in Quorvane CopyQ; do
    if [ "$program" = Quorvane ]; then
        startQuorvane
        echo "== Quorvane ($binary)"
    else
        startCopyQ
        echo "== $(copyq --version 2>/dev/null | head -1)"
    fi
    read -r median[$program] longest[$program] < <(measure)
    printf '   copy read after %8s ms median, %8s ms longest (%s other windows)\n' \
        "${median[$program]}" "${longest[$program]}" "$others"
    if [ "$program" = Quorvane ]; then stopQuorvane; else stopCopyQ; fi
done

awk -v a="${median[Quorvane]}" -v b="${median[CopyQ]}" \
    'BEGIN { printf "== median ratio Quorvane/CopyQ %.2f\n", (b > 0 ? a / b : 0) }'
