#!/usr/bin/env bash
# Every action a user takes on a heavy profile, with the real program on one
# private X server with a window manager, a tray and an accessibility bus,
# and the actions CopyQ has, on the same texts, in the same run. The
# profile (bench/tools/heavy_profile): 10,000 history items among them three
# 5 MB texts, a 5 MB pin, a 5 MB snippet among 3,000 small ones, a board of
# 10,000 items in a library of 500,000, 100,000 excluded applications.
#
#   bench/tools/heavy_vs_copyq.sh BUILD_DIR [--before OTHER_BINARY] [--no-copyq] [--light]
#                                 [--shots DIR]
#
# BUILD_DIR: a Release build with the benchmarks (src/quorvane, bench/gui_ping,
# bench/heavy_profile). --before runs OTHER_BINARY first on a fresh copy of
# the same profile, for a before and an after column. --light uses the
# profile a hundred times smaller (a quick check of the script itself).
# --shots keeps a screenshot after every action in DIR (default: a folder
# under /tmp, named at the end), to see that each one happened, and the
# program's log of each run.
#
# Each action is driven by keys (xdotool) as a user types them, or by a
# click on a control found by its accessible name (bench/tools/atspi_find.py,
# looked up before the measure starts). Both programs are measured the same
# way, from outside: gui_ping asks a window of the program for a sign of
# life every 5 ms (_NET_WM_PING, answered on the GUI thread), from just
# before the action until the action is done and the program has answered
# at once for a while; the longest wait is the longest stall. Beside it:
# the longest stall the program's own watch logged (GUI_STALL, from 200 ms),
# and how long the action took to be done (start: to the tray icon; quit:
# to the end of the process). At the end the profile is read back to check
# what the actions did. Needs Xvfb, openbox, trayer, xdotool, xclip,
# ImageMagick's import, python3-pyatspi, at-spi2-core, dbus-x11 and copyq.
set -euo pipefail
build=$(realpath "${1:?build folder}")
shift
beforeBinary=""
withCopyQ=1
light=0
shots=""
while [ $# -gt 0 ]; do
    case $1 in
    --before) beforeBinary=$(realpath "${2:?--before needs a binary}"); shift 2 ;;
    --no-copyq) withCopyQ=0; shift ;;
    --light) light=1; shift ;;
    --shots) shots=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
command -v copyq >/dev/null || withCopyQ=0
tools=$(cd "$(dirname "$0")" && pwd)
items=$([ "$light" = 1 ] && echo 100 || echo 10000)
ownProfile=1
accessibility=1
startSeconds=300
source "$tools/peer_session.sh"
afterBinary=$binary
shots=${shots:-$(mktemp -d /tmp/heavy-vs-copyq.XXXXXX)}
mkdir -p "$shots"
atspi() { /usr/bin/python3 "$tools/atspi_find.py" "$@"; }

echo "== writing the $([ "$light" = 1 ] && echo light || echo heavy) profile"
"$build/bench/heavy_profile" $([ "$light" = 1 ] && echo --light) --peer-texts "$work/texts.json"
# Kept as written: each run of the program starts from it.
rm -f "$XDG_DATA_HOME"/Quorvane/quorvane.log*
cp -a "$XDG_DATA_HOME/Quorvane" "$work/profile-data"
cp -a "$XDG_CONFIG_HOME/Quorvane" "$work/profile-config"
restoreProfile() {
    rm -rf "$XDG_DATA_HOME/Quorvane" "$XDG_CONFIG_HOME/Quorvane" "$XDG_CACHE_HOME/Quorvane" "$XDG_RUNTIME_DIR/quorvane"
    cp -a "$work/profile-data" "$XDG_DATA_HOME/Quorvane"
    cp -a "$work/profile-config" "$XDG_CONFIG_HOME/Quorvane"
}

trayer --edge top --widthtype pixel --width 200 --heighttype pixel --height 28 >/dev/null 2>&1 &
# Out of every window, so that no row is lit or shows a tool tip by chance.
parkPointer() { xdotool mousemove 1590 990; }

nowMs() { date +%s%3N; }

# gui_ping on PID until stopPing, which sets pingMs to its longest wait.
# The busy moments go to $work/busy, made once the first ping is answered.
# Both run in this shell, never in a subshell: the ping ends when this
# shell closes its input.
startPing() {
    rm -f "$work/ping.in" "$work/busy"
    mkfifo "$work/ping.in"
    "$build/bench/gui_ping" "$1" --busy-file "$work/busy" <"$work/ping.in" >"$work/ping.out" 2>/dev/null 7>&- &
    pingPid=$!
    exec 8>"$work/ping.in"
    for _ in $(seq $((${2:-60} * 20))); do [ -e "$work/busy" ] && return 0; sleep 0.05; done
    echo "   (no window of $1 answers a ping)" >&2
    return 1
}
stopPing() {
    exec 8>&-
    wait "$pingPid" || true
    pingMs=$(awk '{print $2}' "$work/ping.out")
}
lastBusy() { if [ -s "$work/busy" ]; then tail -1 "$work/busy"; else echo 0; fi; }
# Until the program has answered every ping at once for SETTLE ms since
# SINCE, SECONDS at most.
waitQuiet() {
    local since=$1 settle=${2:-1500} seconds=${3:-300}
    local end=$(($(nowMs) + seconds * 1000)) t last
    while :; do
        t=$(nowMs)
        last=$(lastBusy)
        [ "$last" -gt "$since" ] || last=$since
        [ $((t - last)) -ge "$settle" ] && return 0
        if [ "$t" -ge "$end" ]; then
            echo "   (still busy after ${seconds} s)" >&2
            return 1
        fi
        sleep 0.1
    done
}
# Until COMMAND succeeds, SECONDS at most.
waitUntil() {
    local seconds=$1
    shift
    local end=$(($(nowMs) + seconds * 1000))
    until "$@"; do
        [ "$(nowMs)" -ge "$end" ] && return 1
        sleep 0.1
    done
}

count() { grep -c "$1" "$log" 2>/dev/null || true; }
# The longest stall the program logged after its first N stall lines.
loggedStall() {
    { grep GUI_STALL "$log" 2>/dev/null || true; } | tail -n +$(($1 + 1)) | sed -n 's/.* ms=\([0-9]*\).*/\1/p' |
        sort -n | tail -1
}

declare -A pingOf logOf tookOf
order=()
label() { printf '%s' "${labels[$1]}"; }
declare -A labels=(
    [start]="start (took: to the tray icon)"
    [open]="open the picker (hold Ctrl+V)"
    [search]="type \"quince\" in the search *"
    [clear]="clear the search *"
    [pin]="pin the 5 MB log text *"
    [unpin]="unpin it *"
    [snippetEditor]="open Save as Snippet on a 5 MB text"
    [saveSnippet]="save the 5 MB text as a snippet"
    [tab]="switch tab: to Snippets *"
    [paste]="paste a snippet (its number key)"
    [reopen]="open the picker again"
    [deleteSnippet]="delete a snippet in the picker"
    [boardsTab]="switch tab: to Boards"
    [showItems]="show the items of the 10,000-item board"
    [tabBack]="switch tab: back to the history *"
    [close]="close the picker (Escape)"
    [settings]="open Settings (tray menu)"
    [settingsSnippets]="Settings: Snippets"
    [settingsDelete]="Settings: delete a snippet"
    [privacy]="Settings: Privacy"
    [addExclusion]="add an exclusion"
    [removeExclusion]="remove an exclusion"
    [copy]="a copy reaching the history (xclip) *"
    [quit]="quit (took: to the end of the process)"
)

# One action of RUN: COMMAND runs under a ping of PID; DONE (a command, or
# "-") tells when it is done, then the program is given SETTLE ms of
# answering at once. Records the longest wait, the longest logged stall
# and how long it took, and keeps a screenshot.
act() {
    local run=$1 id=$2 done=$3
    shift 3
    local stalls t0 t1 busy
    stalls=$(count GUI_STALL)
    startPing "$pid" || true
    t0=$(nowMs)
    "$@" || echo "   ($id: the action failed)" >&2
    if [ "$done" != - ] && ! waitUntil 120 $done; then
        echo "   ($id: not done after 120 s)" >&2
    fi
    t1=$(nowMs)
    waitQuiet "$t0" "${settle:-1500}" || true
    busy=$(lastBusy)
    [ "$busy" -gt "$t1" ] && t1=$busy
    stopPing
    record "$run" "$id" "${pingMs:-?}" "$(loggedStall "$stalls")" $((t1 - t0))
}
# The figures of one action of RUN, printed as they come and kept for the
# table, and a screenshot of how the action left the screen.
record() {
    local run=$1 id=$2
    pingOf[$run.$id]=$3
    logOf[$run.$id]=$4
    tookOf[$run.$id]=$5
    [[ " ${order[*]} " == *" $id "* ]] || order+=("$id")
    printf '   %-42s ping %8s ms   logged %6s ms   took %7s ms\n' "$(label "$id")" "$3" "${4:--}" "$5"
    shot "$run" "$id"
}
shotNumber=0
shot() {
    shotNumber=$((shotNumber + 1))
    import -window root "$shots/$(printf %02d "$shotNumber")-$1-$2.png" 2>/dev/null || true
}

# --- Quorvane ---------------------------------------------------------------

trayIcon() {
    local w
    for w in $(xdotool search --onlyvisible --class quorvane 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -le 64 ] && { echo "$w"; return 0; }
    done
    return 1
}
trayMenu() {
    xdotool mousemove --window "$(trayIcon)" 8 8 click 1
    atspi --menu "$1"
}
alive() { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && ! ps -o stat= -p "$pid" | grep -q Z; }
gone() { ! alive; }

held=0
holdPicker() {
    held=$(count PICKER_OPEN)
    xdotool keydown ctrl+v
}
pickerOpened() {
    [ "$(count PICKER_OPEN)" -gt "$held" ] || return 1
    xdotool keyup ctrl+v
}
closes=0
noteCloses() { closes=$(count PICKER_CLOSE); }
pickerClosed() { [ "$(count PICKER_CLOSE)" -gt "$closes" ]; }
pastes=0
pasted() { [ "$(count 'PASTE |')" -gt "$pastes" ]; }
captures=0
captured() { [ "$(count CLIPBOARD_CAPTURE)" -gt "$captures" ]; }
keys() { local k; for k in "$@"; do xdotool key "$k"; sleep 0.05; done; }
press() { xdotool mousemove "$@" sleep 0.2 click 1; }
# Conditions an action waits for, as the accessibility tree shows them.
pinnedLabel() { atspi --seconds 0 --frame Quorvane --any --exists label "Pinned $1"; }
snippetEditorOpen() { atspi --seconds 0 --frame Quorvane --exists text 'Snippet name'; }
snippetEditorGone() { ! atspi --seconds 0 --frame Quorvane --exists label 'Save as Snippet'; }
boardShown() { atspi --seconds 0 --row Boards/Everything --exists 'push button' 'Hide items'; }
settingsOpen() { atspi --seconds 0 --exists frame 'Quorvane Settings'; }
# A control's place, looked up before the measure.
placeOf() {
    local at
    at=$(atspi "$@") || { echo "   (no control: $*)" >&2; return 1; }
    echo "$at"
}

startQuorvaneMeasured() {
    local run=$1 t0 stalls icon
    stalls=$(count GUI_STALL)
    t0=$(nowMs)
    "$binary" >"$work/quorvane.out" 2>&1 8>&- &
    pid=$!
    startPing "$pid" "$startSeconds" || true
    waitUntil "$startSeconds" trayIcon >/dev/null || echo "   (no tray icon)" >&2
    icon=$(nowMs)
    waitFor EVENT_TAP_ACTIVE "$startSeconds"
    waitQuiet "$icon" 3000 || true
    stopPing
    record "$run" start "${pingMs:-?}" "$(loggedStall "$stalls")" $((icon - t0))
}

quitQuorvaneMeasured() {
    local run=$1 t0 t1 stalls
    stalls=$(count GUI_STALL)
    trayMenu Quit
    t0=$(nowMs)
    xdotool key Return
    waitUntil 600 gone || echo "   (still running 600 s after Quit)" >&2
    t1=$(nowMs)
    # Its windows go with it: no ping, only how long it took.
    record "$run" quit - "$(loggedStall "$stalls")" $((t1 - t0))
    wait "$pid" 2>/dev/null || true
    pid=""
}

# What the actions should have left: the pins as they were, the snippet
# saved, the two deleted, the exclusion gone again, the copy newest.
checkProfile() {
    local summary problems=()
    summary=$("$build/bench/heavy_profile" --summary)
    grep -qx "pins 2" <<<"$summary" || problems+=("pins not back to 2")
    grep -qx "snippet Orchard" <<<"$summary" || problems+=("no snippet Orchard")
    grep -qx "snippet-gap Snippet 3" <<<"$summary" || problems+=("Snippet 3 not deleted")
    grep -qx "snippet-gap Snippet 5" <<<"$summary" || problems+=("Snippet 5 not deleted")
    grep -q "^exclusion " <<<"$summary" && problems+=("an added exclusion left")
    grep -qx "newest $copied" <<<"$summary" || problems+=("the copy is not the newest item")
    if [ ${#problems[@]} -eq 0 ]; then
        echo "   profile afterwards: as the actions leave it"
    else
        echo "   profile afterwards: $(IFS=';'; echo "${problems[*]}")" >&2
        sed 's/^/      /' <<<"$summary" >&2
    fi
}

runQuorvane() {
    local run=$1 at
    binary=$2
    restoreProfile
    echo "== Quorvane $run ($binary)"
    parkPointer
    startQuorvaneMeasured "$run"

    act "$run" open pickerOpened holdPicker
    xdotool key ctrl+f
    act "$run" search - xdotool type --delay 120 quince
    act "$run" clear - xdotool key ctrl+a BackSpace

    # From the search field to the rows: the two pins, then the history,
    # whose fourth item is the log; its second button is Pin.
    keys shift+F6 Down Down Down Down Down Down Right Right
    shot "$run" before-pin
    act "$run" pin "pinnedLabel 3" xdotool key space
    act "$run" unpin "pinnedLabel 2" xdotool key space

    # Up to the first row, then the eighth: the prose, whose third button
    # is Save as Snippet.
    keys ctrl+f shift+F6 Up Up Up Up Up Up Up Up Up Up
    keys Down Down Down Down Down Down Down Right Right Right
    shot "$run" before-snippet
    act "$run" snippetEditor snippetEditorOpen xdotool key space
    xdotool type --delay 50 Orchard
    at=$(placeOf --frame Quorvane 'push button' 'Save Snippet') &&
        act "$run" saveSnippet snippetEditorGone press $at
    parkPointer

    act "$run" tab - xdotool key Tab
    pastes=$(count 'PASTE |')
    act "$run" paste pasted xdotool key 4
    act "$run" reopen pickerOpened holdPicker
    # The fifth row: the big snippet, then Snippet 0, 1, 2, 3; its second
    # button is Remove.
    keys Down Down Down Down Down Right Right
    shot "$run" before-delete
    act "$run" deleteSnippet - xdotool key space
    act "$run" boardsTab - xdotool key Tab
    at=$(placeOf --row Boards/Everything 'push button' 'Show items') &&
        act "$run" showItems boardShown press $at
    parkPointer
    act "$run" tabBack - xdotool key Tab
    noteCloses
    act "$run" close pickerClosed xdotool key Escape

    trayMenu Settings
    act "$run" settings settingsOpen xdotool key Return
    at=$(placeOf --frame 'Quorvane Settings' 'radio button' Snippets) &&
        act "$run" settingsSnippets - press $at
    at=$(placeOf --frame 'Quorvane Settings' 'push button' 'Delete Snippet 5') &&
        act "$run" settingsDelete - press $at
    parkPointer
    at=$(placeOf --frame 'Quorvane Settings' 'radio button' Privacy) &&
        act "$run" privacy - press $at
    # The end of the list of exclusions, where Add app... is.
    atspi --frame 'Quorvane Settings' --last --any --reveal 'push button' 'Add app…' || true
    at=$(placeOf --frame 'Quorvane Settings' 'push button' 'Add app…') && press $at
    atspi --exists dialog 'Add app to exclude' || echo "   (no application chooser)" >&2
    xdotool type --delay 50 Vim
    act "$run" addExclusion - xdotool key Return
    atspi --frame 'Quorvane Settings' --last --any --reveal 'push button' 'Remove Vim' ||
        echo "   (the added exclusion is not listed)" >&2
    at=$(placeOf --frame 'Quorvane Settings' --last 'push button' 'Remove Vim') &&
        act "$run" removeExclusion - press $at
    parkPointer

    captures=$(count CLIPBOARD_CAPTURE)
    copied="a fresh copy $RANDOM"
    act "$run" copy captured copyText "$copied"
    stopCopyOwner
    quitQuorvaneMeasured "$run"
    cp "$log" "$shots/quorvane-$run.log" 2>/dev/null || true
    checkProfile
}

# The text copied as another program copies it, offered until the next copy.
copyText() {
    printf '%s' "$1" >"$work/copy.txt"
    xclip -quiet -selection clipboard -i "$work/copy.txt" >/dev/null 2>&1 7>&- 8>&- &
    ownerPid=$!
}
stopCopyOwner() { [ -n "${ownerPid:-}" ] && stopPid "$ownerPid"; ownerPid=""; }

# --- CopyQ ------------------------------------------------------------------

copyqPinned() { [ "$(copyq eval 'print(plugins.itempinned.isPinned(3))' 2>/dev/null)" = "$1" ]; }
copyqHasCopy() { [ "$(copyq read 0 2>/dev/null)" = "$copied" ]; }

runCopyQ() {
    echo "== $(copyq --version 2>/dev/null | head -1)"
    startCopyQ
    pid=$copyqPid
    copyq tab Second add "a note in a second tab" >/dev/null
    copyq show
    sleep 1
    parkPointer
    act copyq search - xdotool type --delay 120 quince
    act copyq clear - xdotool key ctrl+a BackSpace
    # The fourth item, the log, and Pin, the first entry of the Item menu.
    keys Home Down Down Down alt+i
    act copyq pin "copyqPinned true" xdotool key Return
    keys alt+i
    act copyq unpin "copyqPinned false" xdotool key Return
    act copyq tab - xdotool key ctrl+Tab
    act copyq tabBack - xdotool key ctrl+shift+Tab
    copied="a fresh copy $RANDOM"
    act copyq copy copyqHasCopy copyText "$copied"
    stopCopyOwner
    stopCopyQ
}

pid=""
if [ -n "$beforeBinary" ]; then runQuorvane before "$beforeBinary"; fi
runQuorvane after "$afterBinary"
[ "$withCopyQ" = 1 ] && runCopyQ

echo "== screenshots and logs: $shots"
echo "== longest GUI stall, ms (ping: from outside; logged: the program's own watch, from 200 ms; took: until done)"
echo "   * CopyQ too: its filter typed into, its Item menu's Pin on the same row, Ctrl+Tab to a second tab"
echo "     and Ctrl+Shift+Tab back, the same xclip copy"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && b > 0) printf "%.2f", a / b; else printf "-" }'; }
cell() { local v=${1:-}; printf '%s' "${v:--}"; }
if [ -n "$beforeBinary" ]; then
    printf '%-42s %22s %22s\n' "" "------- before -------" "------- after --------"
    printf '%-42s %7s %6s %7s %7s %6s %7s %8s %7s %7s\n' action ping logged took ping logged took CopyQ before after
else
    printf '%-42s %7s %6s %7s %8s %7s\n' action ping logged took CopyQ ratio
fi
for id in "${order[@]}"; do
    peer=$(cell "${pingOf[copyq.$id]:-}")
    if [ -n "$beforeBinary" ]; then
        printf '%-42s %7s %6s %7s %7s %6s %7s %8s %7s %7s\n' "$(label "$id")" \
            "$(cell "${pingOf[before.$id]:-}")" "$(cell "${logOf[before.$id]:-}")" "$(cell "${tookOf[before.$id]:-}")" \
            "$(cell "${pingOf[after.$id]:-}")" "$(cell "${logOf[after.$id]:-}")" "$(cell "${tookOf[after.$id]:-}")" \
            "$peer" "$(ratio "${pingOf[before.$id]:-}" "$peer")" "$(ratio "${pingOf[after.$id]:-}" "$peer")"
    else
        printf '%-42s %7s %6s %7s %8s %7s\n' "$(label "$id")" \
            "$(cell "${pingOf[after.$id]:-}")" "$(cell "${logOf[after.$id]:-}")" "$(cell "${tookOf[after.$id]:-}")" \
            "$peer" "$(ratio "${pingOf[after.$id]:-}" "$peer")"
    fi
done
