#!/usr/bin/env bash
# Puts Quorvane into the desktop's application menu for this user: the menu
# entry (started from the given binary) and the logo, under $XDG_DATA_HOME.
# The autostart entry and window switchers find the logo by the same name.
# The board archive type (*.qvboard) is registered too, so that file
# managers open those files with Quorvane, and so is the history backup
# type (*.qvhistory).
set -euo pipefail

if [ "$#" -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 /path/to/quorvane" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "$1")"
case "$binary" in
  *$'\n'* | *$'\r'*) echo "the path of the binary must not hold a line break" >&2; exit 2 ;;
esac

data="${XDG_DATA_HOME:-}"
# A relative XDG_DATA_HOME is invalid and must be ignored.
[ "${data#/}" != "$data" ] || data="$HOME/.local/share"

# Exec= quoting: the path goes in double quotes, in which ", `, $ and \ take
# a backslash; then the entry's own escapes double every backslash, and a
# % would start a field code.
exec_arg="$binary"
exec_arg="${exec_arg//\\/\\\\}"
exec_arg="${exec_arg//\"/\\\"}"
exec_arg="${exec_arg//\`/\\\`}"
exec_arg="${exec_arg//\$/\\\$}"
exec_arg="${exec_arg//\\/\\\\}"
exec_arg="${exec_arg//%/%%}"
exec_arg="\"$exec_arg\""
# %F: the files a file manager asks us to open (board archives).

apps="$data/applications"
icons="$data/icons/hicolor/scalable/apps"
mkdir -p "$apps" "$icons"

# Written next to its place, then moved: a menu never reads half a file.
entry="$apps/quorvane.desktop"
tmp="$(mktemp "$apps/.quorvane.desktop.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    Exec=*) printf 'Exec=%s %%F\n' "$exec_arg" ;;
    *) printf '%s\n' "$line" ;;
  esac
done < "$root/resources/quorvane.desktop" > "$tmp"
chmod 0644 "$tmp"
mv -f "$tmp" "$entry"
trap - EXIT

install -m 0644 "$root/resources/icons/quorvane.svg" "$icons/quorvane.svg"
# Icon caches notice a new file by the folder's time.
touch "$data/icons/hicolor"
mime="$data/mime"
mkdir -p "$mime/packages"
install -m 0644 "$root/resources/quorvane-board.xml" "$mime/packages/quorvane-board.xml"
install -m 0644 "$root/resources/quorvane-history.xml" "$mime/packages/quorvane-history.xml"
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$mime" >/dev/null 2>&1 || true
fi
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$apps" 2>/dev/null || true
fi
