#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace quorvane {

class Pasteboard;

// Where the program's text editors take a paste of another program's copy
// from. Qt reads another program's clipboard on the GUI thread while it
// waits, which for megabytes takes longer than any key may; the clipboard
// watch has read the copy already, on a thread of its own. The composition
// root installs the watch once. Without it, or when it holds no plain text
// of the copy on the clipboard now (a copy of our own, of files, or one
// still being read), a paste reads Qt's clipboard as any editor does.
class WatchedClipboard {
public:
    // `pasteboard` outlives its install; nullptr takes it back.
    static void install(const Pasteboard* pasteboard);

    // The plain text another program holds on the clipboard now, as the
    // watch read it; none for copied files, which are pasted as files.
    static std::optional<QString> text();

    // `source` is what Qt's clipboard holds: a paste of the clipboard, not
    // a drop nor the selection.
    static bool isClipboard(const QMimeData* source);
};

} // namespace quorvane
