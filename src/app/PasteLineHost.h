#pragma once

#include "app/PasteLine.h"
#include "ui/KeyboardOwner.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace quorvane {

class Pasteboard;

// Runs the paste line on a thread of its own, so that no paste and no key
// typed after one waits for the main thread, and ties it to what only the
// main thread has: our own text fields, the notices, and the text another
// program's clipboard holds.
class PasteLineHost : public QObject {
    Q_OBJECT
public:
    // `pasteboard` tells what another program put on the clipboard; it
    // serves ours through its clipboard server, which the line writes to.
    // Without a thread of its own the line runs on the main thread. The
    // keyboard's `owner`, when given, hears where each paste landed.
    PasteLineHost(GlobalKeyboard& keyboard, Pasteboard& pasteboard, KeyboardOwner* owner = nullptr,
                  bool ownThread = true, QObject* parent = nullptr);
    // Lets go of what the line still holds once its thread has stopped.
    ~PasteLineHost() override;

    PasteLine& line() const { return *m_line; }

    // Main thread: a paste asked for in one of our windows (a pick, a board
    // panel row) goes to `place`. The keys typed from now on wait for it.
    // `windowInputTime`, the display server's time of the last key or click
    // that window took (0: unknown), tells the keys typed since, which
    // reached that window before the keyboard was held: their times are
    // returned, and the line waits for the window to hand them on.
    std::vector<quint64> paste(PasteRequest::Kind kind, std::function<PasteContent()> content,
                               const KeyboardOwner::Place& place, quint64 windowInputTime = 0);

    // Where a paste goes that was asked for by a key while `place` was
    // where the user typed: a field, a program, or nowhere with why.
    static PasteDestination targetOf(const KeyboardOwner::Place& place);

private:
    GlobalKeyboard& m_keyboard;
    QThread m_thread;
    std::unique_ptr<PasteLine> m_line;
};

} // namespace quorvane
