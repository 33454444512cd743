#pragma once

#include "platform/GlobalKeyboard.h"

#include <QObject>
#include <QString>

#include <functional>

namespace quorvane {

class ClipboardManager;

// Ctrl+Alt+Shift+Backspace asks to clear the whole clipboard history, and
// clears it. Not Ctrl+Alt+Backspace: that chord kills the X server.
//
// This object watches the keys typed into our own windows and swallows the
// chord there, so that it never reaches a focused text field. Elsewhere on
// the desktop the keyboard monitor's grab catches it and calls
// presentConfirmation().
class QuickWipeShortcut : public QObject {
    Q_OBJECT
public:
    struct Services {
        ClipboardManager* store = nullptr;   // required
        // Asks the question; true means "Clear All". A modal warning above
        // every other window by default.
        std::function<bool(const QString& message, const QString& informative)> confirm;
        // Toast::show by default.
        std::function<void(const QString& text)> showToast;
    };

    static KeyChord chord();
    // Exactly Ctrl+Alt+Shift with Backspace: Super or a keypad key is
    // another chord.
    static bool matches(Qt::Key key, Qt::KeyboardModifiers modifiers);

    static QString confirmationMessage();
    // "Removes 3 items from Quorvane's history. ...", or with pins to go:
    // "Removes 3 items and 2 pins from Quorvane's history. ..."
    static QString confirmationDetail(int count, int pinCount);
    // "Cleared 3 items"
    static QString clearedText(int count);

    explicit QuickWipeShortcut(Services services, QObject* parent = nullptr);
    ~QuickWipeShortcut() override;

    // Starts or stops watching our own windows; repeating either is harmless.
    void start();
    void stop();
    bool isWatching() const { return m_watching; }

    // Asks, and clears on "Clear All". A request while the question is open
    // does nothing.
    void presentConfirmation();
    bool isConfirmationOpen() const { return m_alertPresented; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Services m_services;
    bool m_watching = false;
    bool m_alertPresented = false;
};

} // namespace quorvane
