/*
 * Connects the paste line to the main thread and to the keyboard hold. The constructor hands the
 * line its services as callbacks, then may move it to a second thread; from there, work for the
 * main thread comes back as queued calls. A paste asked for in one of our windows is turned into a
 * request, joined to the line, and followed by a hold on the keyboard that the line is told to let
 * go. The destructor stops the thread before it destroys the line.
 */
#include "app/PasteLineHost.h"

#include "app/SyntheticPaste.h"
#include "platform/Pasteboard.h"
#include "ui/Toast.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorvane {

PasteLineHost::PasteLineHost(GlobalKeyboard& keyboard, Pasteboard& pasteboard, KeyboardOwner* owner, bool ownThread,
                             QObject* parent)
    : QObject(parent), m_keyboard(keyboard)
{
    PasteLine::Services services;
    services.keyboard = &keyboard;
    services.server = pasteboard.server();
    QPointer<PasteLineHost> self(this);
    // A queued call returns at once and runs later in the event loop of this object's thread, so
    // the line does not block on the main thread. Qt drops calls still queued for an object that
    // is destroyed.
    services.onMain = [self](std::function<void()> work) {
        if (self)
            QMetaObject::invokeMethod(self, std::move(work), Qt::QueuedConnection);
    };
    services.pasteIntoField = &SyntheticPaste::pasteIntoField;
    services.showProblem = [](const QString& notice) { Toast::show(notice, Toast::Style::problem); };
    if (owner) {
        QPointer<KeyboardOwner> keyboardOwner(owner);
        services.landedIn = [keyboardOwner](quint64 window) {
            if (keyboardOwner)
                keyboardOwner->programHeld(window);
        };
    }
    m_line = std::make_unique<PasteLine>(services);
    if (ownThread) {
        // A QObject can only be moved from the thread it lives in, and moveToThread refuses one
        // that has a parent, so the line is made without one and moved before the thread starts.
        m_line->moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("quorvane-pastes"));
        m_thread.start(QThread::HighPriority);
    }

    // The plain-text paste pastes what another program copied last.
    const auto noteText = [this, &pasteboard] { m_line->setForeignText(pasteboard.contents().text); };
    connect(&pasteboard, &Pasteboard::changed, this, noteText);
    // The signal reports later changes only; this first call passes on the text that is there
    // already.
    noteText();
}

PasteLineHost::~PasteLineHost()
{
    // Quit ends the event loop once the handler it is running returns, and wait blocks until then,
    // so no event of the line is running when it is deleted. Without a thread of its own, both
    // calls do nothing.
    m_thread.quit();
    m_thread.wait();
    m_line.reset();
}

PasteDestination PasteLineHost::targetOf(const KeyboardOwner::Place& place)
{
    using Kind = KeyboardOwner::Place::Kind;
    switch (place.kind) {
    case Kind::ownField:
        return PasteDestination::ownField(place.widget);
    case Kind::program:
        // A program place without its details falls through to the silent nowhere at the end.
        if (place.program)
            return PasteDestination::program(place.program->windowId, place.program->bundleId, place.program->name);
        break;
    case Kind::programGone: {
        PasteDestination gone = PasteDestination::nowhere(PasteLine::withheldNotice());
        gone.keepsItem = true;
        return gone;
    }
    case Kind::ownWindow: {
        PasteDestination none = PasteDestination::nowhere(
            QStringLiteral("Nothing was pasted: there is no text field to paste into. The item is on the clipboard."));
        none.keepsItem = true;
        return none;
    }
    case Kind::nowhere:
        break;
    }
    // With no window to go back to, a paste would land wherever the focus
    // happens to be: the item waits on the clipboard instead.
    PasteDestination none = PasteDestination::nowhere(QString());
    none.keepsItem = true;
    return none;
}

std::vector<quint64> PasteLineHost::paste(PasteRequest::Kind kind, std::function<PasteContent()> content,
                                          const KeyboardOwner::Place& place, quint64 windowInputTime)
{
    PasteRequest request;
    request.kind = kind;
    request.target = targetOf(place);
    request.content = std::move(content);
    // Only a pick takes a generation from the line, and it does so before the request joins.
    if (kind == PasteRequest::Kind::pick)
        request.generation = m_line->schedulePendingPaste();
    const quint64 joined = m_line->add(std::move(request));
    // Joined first: the keys held from here on come after it.
    const quint64 hold = m_keyboard.holdKeys();
    m_line->letGoWhenDone(hold);
    // A hold of 0 means there is nothing held to compare with, so no earlier key presses are
    // looked for and the line waits for no hand-over.
    if (hold == 0)
        return {};
    std::vector<quint64> handedOn = m_keyboard.pressesBeforeHold(hold, windowInputTime);
    // The number from add ties the wait for these key presses to this very paste.
    m_line->awaitHandOver(handedOn, joined);
    return handedOn;
}

} // namespace quorvane
