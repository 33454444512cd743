# Shared by the side-by-side tools: one private X server with openbox, the
# same texts for Quorvane and CopyQ, and each program started on them.
# Sourced; the caller sets `build` (a Release build with the benchmarks) and
# `items`. QUORVANE_BINARY names another build of the program to start.
# Optional, set before sourcing:
#   ownProfile=1     the caller writes the program's files and
#                    $work/texts.json itself (instead of `items` short texts)
#   accessibility=1  one session bus with an accessibility bus on it, for
#                    both programs and the tools that drive them by the names
#                    of their controls (/work/shared/tools/ui.py)
#   startSeconds=N   how long a start may take (30 s by default)

binary=${QUORVANE_BINARY:-$build/src/quorvane}
work=$(mktemp -d)
cleanup() { kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
# A display number the server picks itself, free whatever else runs on
# the machine.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -1 "$work/display")
export HOME=$work/home DISPLAY=$display XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/Quorvane/ClipboardHistory" "$XDG_CONFIG_HOME/Quorvane"
chmod 700 "$XDG_RUNTIME_DIR"

for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &

if [ "${accessibility:-0}" = 1 ]; then
    eval "$(dbus-launch --sh-syntax)"
    busPid=$DBUS_SESSION_BUS_PID
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    for _ in $(seq 300); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    # The bus is no job of this shell: it is stopped by its id.
    stopBus() { kill "$busPid" 2>/dev/null || true; }
    trap 'stopBus; cleanup' EXIT
fi

[ "${ownProfile:-0}" = 1 ] || python3 - "$items" "$work/texts.json" <<'PY'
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
# Waits for PATTERN in the log, SECONDS at most (30 by default).
waitFor() {
    for _ in $(seq $((${2:-30} * 10))); do grep -q "$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
    echo "no $1" >&2
    exit 1
}

# Only the processes this script started are stopped, by their ids: other
# copies of either program on the machine are someone else's.
stopPid() {
    local pid=$1
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
}

# Quorvane, started on the texts, with its keyboard gesture listening. The
# session bus runner's child writes its own id before it becomes Quorvane;
# with the accessibility bus, the program joins the session's bus instead.
startQuorvane() {
    rm -f "$work/quorvane.pid"
    if [ "${accessibility:-0}" = 1 ]; then
        "$binary" >/dev/null 2>&1 &
        echo $! >"$work/quorvane.pid"
    else
        dbus-run-session -- sh -c 'echo $$ >"$0"; exec "$1"' "$work/quorvane.pid" "$binary" \
            >/dev/null 2>&1 &
    fi
    waitFor EVENT_TAP_ACTIVE "${startSeconds:-30}"
}

stopQuorvane() {
    if [ -s "$work/quorvane.pid" ]; then stopPid "$(cat "$work/quorvane.pid")"; fi
    rm -f "$work/quorvane.pid"
}

# CopyQ, filled with the same texts through its own command line, with a
# global shortcut (Ctrl+Alt+Q) that shows and hides its window.
startCopyQ() {
    mkdir -p "$XDG_CONFIG_HOME/copyq"
    printf '%s\n' '[Commands]' '1\Command=copyq: toggle()' '1\GlobalShortcut=ctrl+alt+q' \
        '1\IsGlobalShortcut=true' '1\Name=Show or hide' 'size=1' >"$XDG_CONFIG_HOME/copyq/copyq-commands.ini"
    copyq >/dev/null 2>&1 &
    copyqPid=$!
    for _ in $(seq 100); do copyq count >/dev/null 2>&1 && break; sleep 0.1; done
    copyq config maxitems "$items" >/dev/null
    python3 - "$work/texts.json" <<'PY'
import json, subprocess, sys
texts = json.load(open(sys.argv[1]))[::-1]
# Oldest first, in batches; a text too long for a command line goes in
# alone, through the standard input.
batch = []
def flush():
    if batch:
        subprocess.run(["copyq", "add", "--"] + batch, check=True)
        batch.clear()
for text in texts:
    if len(text) > 100000:
        flush()
        subprocess.run(["copyq", "add", "-"], input=text.encode(), check=True)
    else:
        batch.append(text)
        if len(batch) == 500:
            flush()
flush()
PY
}

stopCopyQ() {
    copyq exit >/dev/null 2>&1 || true
    if [ -n "${copyqPid:-}" ]; then stopPid "$copyqPid"; fi
}
