#pragma once

// The desktop the keyboard hand-over tables run on: the program put
// together as at start, on the X11 ports, beside a stock xterm whose raw
// reader is the program the user works in, with a half-typed command in
// it. A case opens one of our windows, closes it one way, then types a
// marker key and reads where it arrived: in one of our windows (an event
// filter sees every key our windows get) or in the xterm (its reader
// writes down every byte). At the end of each case everything of ours is
// put away, the xterm is brought to the front and a sentinel typed into
// it: the xterm reads its bytes in order, so what it got before the
// sentinel is all it got during the case, with no sleep to prove it.
#include "ComposedApp.h"
#include "FakeSessionInfo.h"
#include "PasteTarget.h"
#include "RawXterm.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "Xdotool.h"
#include "app/AppDelegate.h"
#include "app/KeyboardMonitor.h"
#include "app/SettingsOpener.h"
#include "boards/BoardSession.h"
#include "boards/BoardStore.h"
#include "boards/ui/BoardOverlayView.h"
#include "boards/ui/BoardOverlayWindow.h"
#include "picker/PickerFooter.h"
#include "picker/PickerHeader.h"
#include "picker/PickerListModel.h"
#include "picker/PickerListView.h"
#include "picker/PickerRowDelegate.h"
#include "picker/PickerView.h"
#include "picker/PickerWindow.h"
#include "picker/actions/ColorPickerPanel.h"
#include "picker/actions/ItemTools.h"
#include "picker/preview/PreviewWindow.h"
#include "picker/preview/PreviewWindowController.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeMailComposer.h"
#include "platform/x11/X11CompositorProbe.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11GlobalKeyboard.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11PointerWatcher.h"
#include "platform/x11/X11WindowDesktops.h"
#include "platform/x11/X11WindowFocusOffers.h"
#include "settings/SettingsWindow.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

// Xlib last: its macros clash with names in the headers above, so a file
// that includes this header includes it after all others. Two of them
// would also take QEvent's names in the code below.
#include "WindowManagerSync.h"

#include <X11/Xutil.h>
#undef KeyPress
#undef KeyRelease

namespace quorvane::test {

// The letter typed after each case to see who has the keyboard: nothing
// of ours acts on it (the picker's list ignores letters), a text field
// takes it as a letter, and the xterm's reader writes it down.
inline const QByteArray kMarker = "k";
// Typed into the xterm once the case is over: what came before it is what
// the xterm got during the case.
inline const QByteArray kSentinel = ".";
// What the xterm reads for a quick Ctrl+V and an Escape typed after the
// marker.
inline const QByteArray kKeysAfter = "\x16\x1b";

// The X window that has the input focus; 0 when none (or the root).
inline quint64 focusedWindow()
{
    bool ok = false;
    const quint64 id =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong(&ok);
    return ok ? id : 0;
}

// The title of the window that has the keyboard, for a failure's message.
inline std::string keyboardHolder()
{
    const quint64 focus = focusedWindow();
    if (!focus)
        return "no window";
    const QByteArray title =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(focus)}).trimmed();
    const QByteArray props = runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(focus), QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("WM_TRANSIENT_FOR"), QStringLiteral("_NET_WM_STATE")}).simplified();
    const QByteArray info = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(focus)}).simplified();
    return "\"" + title.toStdString() + "\" (" + std::to_string(focus) + ") " + props.toStdString() + " " + info.toStdString();
}

// The window the window manager calls active.
inline quint64 activeWindow()
{
    int rc = -1;
    const QByteArray out = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &rc);
    return rc == 0 ? out.trimmed().toULongLong() : 0;
}

inline void pointerTo(const QPoint& at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

inline void clickAt(const QPoint& at, int button = 1)
{
    pointerTo(at);
    xdotool({QStringLiteral("click"), QString::number(button)});
}

inline void pressKey(const QString& key) { xdotool({QStringLiteral("key"), key}); }

// The middle of `widget` on the screen, once the window manager has placed
// its window and Qt has heard where.
// its window and Qt has heard where; none when the widget went meanwhile.
inline std::optional<QPoint> centreOfIfStill(QWidget* widget)
{
    const QPointer<QWidget> guard(widget);
    waitForWindowManager();
    waitPastPostedEvents();
    if (!guard)
        return std::nullopt;
    return guard->mapToGlobal(guard->rect().center());
}

inline QPoint centreOf(QWidget* widget)
{
    const std::optional<QPoint> at = centreOfIfStill(widget);
    if (!at)
        ADD_FAILURE() << "the widget went before it could be reached";
    return at.value_or(QPoint());
}

inline void click(QWidget* widget, int button = 1)
{
    if (!widget) {
        ADD_FAILURE() << "nothing there to click";
        return;
    }
    if (const std::optional<QPoint> at = centreOfIfStill(widget))
        clickAt(*at, button);
    else
        ADD_FAILURE() << "what was to be clicked went first";
}

// The close button the window manager draws at the right end of a framed
// window's title bar.
inline void clickTitleBarClose(QWidget* window)
{
    waitForWindowManager();
    waitPastPostedEvents();
    const QRect frame = window->frameGeometry();
    clickAt(QPoint(frame.right() - 8, (frame.top() + window->geometry().top()) / 2));
}

// The control under `root` that a screen reader or the eye calls `name`:
// its accessible name, or a button's text.
template <typename T = QWidget>
T* findNamed(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (T* widget : root->findChildren<T*>()) {
        if (!widget->isVisible())
            continue;
        if (widget->accessibleName() == name)
            return widget;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
            button && button->text().remove(QLatin1Char('&')) == name)
            return widget;
    }
    return nullptr;
}

// Whether `window` is `ancestor` or lies inside it (a native child).
inline bool isWithin(quint64 window, quint64 ancestor);

// A window that is on screen and has the X input focus, itself or a
// native child of it.
inline bool hasKeyboard(const QWidget* window)
{
    // The native window as it is now: Qt makes a new one for some changes
    // of a window's flags, and the widget may still name the old one.
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && window->isVisible() && handle->handle() && isWithin(focusedWindow(), quint64(handle->winId()));
}

inline QFileDialog* openFileDialog()
{
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

inline QMessageBox* openAlert()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// A file dialog, or an alert, that has the keyboard.
inline bool fileDialogHasKeyboard()
{
    QFileDialog* dialog = openFileDialog();
    return dialog && dialog->isActiveWindow() && hasKeyboard(dialog);
}
inline bool alertHasKeyboard()
{
    QMessageBox* alert = openAlert();
    return alert && alert->isActiveWindow() && hasKeyboard(alert);
}

// Puts a path into the open file dialog's name field and presses Return.
// The name is set through the dialog, not typed: what is tested is where
// the keyboard goes once the dialog closes, and typing into the dialog
// meets its own moods (a completion list that shows late and takes the
// Return, an Open button left off while the folder is still being read).
inline void chooseInFileDialog(const QString& path)
{
    QFileDialog* dialog = openFileDialog();
    ASSERT_TRUE(dialog);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QPushButton* accept = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                          : QDialogButtonBox::Open);
    ASSERT_TRUE(accept);
    const QFileInfo file(path);
    dialog->setDirectory(file.dir());
    // Set again until the dialog agrees: the folder's listing may come in
    // after the first time and leave the button as it was. (The dialog
    // leaves the field alone while it has the keyboard.)
    EXPECT_TRUE(waitUntil([&] {
        if (name->text() != file.fileName() || !accept->isEnabled()) {
            name->clearFocus();
            dialog->selectFile(file.fileName());
        }
        return name->text() == file.fileName() && accept->isEnabled();
    })) << "the dialog took no " << path.toStdString();
    if (!name->hasFocus())
        click(name);
    EXPECT_TRUE(waitUntil([&] { return name->hasFocus() && accept->isEnabled(); }));
    pressKey(QStringLiteral("Return"));
}

inline QMenu* openMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

// The entry of `menu` titled `title` (without the accelerator's mark).
inline QAction* menuEntry(QMenu* menu, const QString& title)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->text().remove(QLatin1Char('&')) == title)
            return action;
    return nullptr;
}

inline void clickMenuEntry(QMenu* menu, const QString& title)
{
    QAction* action = menuEntry(menu, title);
    ASSERT_TRUE(action) << title.toStdString();
    clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
}

inline QAbstractButton* dialogButton(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    return box ? box->button(which) : nullptr;
}

inline bool isWithin(quint64 window, quint64 ancestor)
{
    if (window <= 1) // none, or PointerRoot
        return false;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    bool within = false;
    {
        X11ErrorTrap trap(dpy); // the window may be gone by now
        Window current = window;
        while (current && !within) {
            within = current == ancestor;
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy, current, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            current = parent == root ? 0 : parent;
        }
    }
    XCloseDisplay(dpy);
    return within;
}

// The window manager's close of `window` (its close button, a pager, its
// Alt+F4): the WM_DELETE_WINDOW message it sends the window.
inline void windowManagersClose(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    Display* dpy = handle && handle->handle() ? XOpenDisplay(nullptr) : nullptr;
    if (!dpy) {
        ADD_FAILURE() << "no window to close";
        return;
    }
    {
        X11ErrorTrap trap(dpy);
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = Window(handle->winId());
        message.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, message.xclient.window, False, NoEventMask, &message);
        XSync(dpy, False);
    }
    XCloseDisplay(dpy);
}

// While it lives, a foreign window tells the window manager it cannot take
// the keyboard (no input hint, no WM_TAKE_FOCUS): the manager refuses every
// request to activate it, as a manager that drops a request under load
// would. Restored when it goes, the window takes the keyboard again when
// asked again.
class RefusesKeyboard {
public:
    explicit RefusesKeyboard(quint64 window) : m_window(window), m_dpy(XOpenDisplay(nullptr))
    {
        if (!m_dpy)
            return;
        X11ErrorTrap trap(m_dpy);
        m_takeFocus = XInternAtom(m_dpy, "WM_TAKE_FOCUS", False);
        if (XWMHints* hints = XGetWMHints(m_dpy, m_window)) {
            m_hints = *hints;
            m_hadHints = true;
            XFree(hints);
        }
        Atom* protocols = nullptr;
        int count = 0;
        if (XGetWMProtocols(m_dpy, m_window, &protocols, &count)) {
            for (int i = 0; i < count; ++i)
                m_protocols.append(protocols[i]);
            XFree(protocols);
        }
        XWMHints refusing = m_hints;
        refusing.flags |= InputHint;
        refusing.input = False;
        XSetWMHints(m_dpy, m_window, &refusing);
        QList<Atom> others = m_protocols;
        others.removeAll(m_takeFocus);
        XSetWMProtocols(m_dpy, m_window, others.data(), int(others.size()));
        XSync(m_dpy, False);
    }
    ~RefusesKeyboard()
    {
        if (!m_dpy)
            return;
        {
            X11ErrorTrap trap(m_dpy);
            XWMHints restored = m_hints;
            if (!m_hadHints) {
                restored.flags = InputHint;
                restored.input = True;
            }
            XSetWMHints(m_dpy, m_window, &restored);
            XSetWMProtocols(m_dpy, m_window, m_protocols.data(), int(m_protocols.size()));
            XSync(m_dpy, False);
        }
        XCloseDisplay(m_dpy);
    }
    RefusesKeyboard(const RefusesKeyboard&) = delete;
    RefusesKeyboard& operator=(const RefusesKeyboard&) = delete;

private:
    Window m_window;
    Display* m_dpy;
    Atom m_takeFocus = None;
    XWMHints m_hints{};
    bool m_hadHints = false;
    QList<Atom> m_protocols;
};

// Every key our windows get, as the server delivers it: the window it came
// to and the field that had the focus there.
class KeyArrivals : public QObject {
public:
    struct Arrival {
        QString window;
        QString field;
        int key = 0;
        QString text;
    };

    explicit KeyArrivals(std::function<QString(QWindow*)> nameWindow) : m_name(std::move(nameWindow))
    {
        qApp->installEventFilter(this);
    }
    ~KeyArrivals() override { qApp->removeEventFilter(this); }

    QList<Arrival> since(qsizetype mark) const { return m_arrivals.mid(mark); }
    qsizetype mark() const { return m_arrivals.size(); }

    // Where the first key typed as `text` since `mark` came, if it came.
    std::optional<Arrival> firstOf(const QByteArray& text, qsizetype mark) const
    {
        for (const Arrival& arrival : since(mark))
            if (arrival.text == QString::fromLatin1(text))
                return arrival;
        return std::nullopt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                const QWidget* focus = QApplication::focusWidget();
                QString field;
                if (focus)
                    field = !focus->accessibleName().isEmpty() ? focus->accessibleName()
                          : !focus->objectName().isEmpty()     ? focus->objectName()
                                                               : QString::fromLatin1(focus->metaObject()->className());
                m_arrivals.append({m_name(static_cast<QWindow*>(watched)), field, key->key(), key->text()});
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QString(QWindow*)> m_name;
    QList<Arrival> m_arrivals;
};

// Steps a case takes, each once its moment has come: run by a timer, so
// that they go on inside the loop of a menu or a modal dialog that the
// case opened (the test's own code waits outside it until that closes).
// Past the deadline, whatever is still open is cancelled, so that a case
// that went wrong cannot hold the rest of the table up.
// The modal window and popup of ours still up, with what they say: a
// stuck case names the window that kept it.
inline QString openWindowsOfOurs()
{
    QString out;
    for (QWidget* widget : {QApplication::activeModalWidget(), QApplication::activePopupWidget()}) {
        if (!widget)
            continue;
        out += QStringLiteral(" [open: %1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                        widget->windowTitle());
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            out += QStringLiteral(" saying \"%1\"").arg(box->text());
        // A file dialog that stayed after a Return: what it held, and
        // whether its default button could take the Return at all.
        if (auto* dialog = qobject_cast<QFileDialog*>(widget)) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* accept = buttons ? buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                                                                ? QDialogButtonBox::Save
                                                                : QDialogButtonBox::Open)
                                          : nullptr;
            QWidget* focus = QApplication::focusWidget();
            out += QStringLiteral(" with name \"%1\", its button %2, the focus on %3, active window %4")
                       .arg(name ? name->text() : QStringLiteral("?"),
                            accept ? (accept->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                                   : QStringLiteral("missing"),
                            focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ')
                                        + focus->objectName()
                                  : QStringLiteral("nothing"),
                            QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle()
                                                         : QStringLiteral("none"));
        }
        out += QLatin1Char(']');
    }
    return out;
}

class Steps : public QObject {
public:
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    Steps()
    {
        m_timer.setInterval(25);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void add(const QString& what, std::function<bool()> ready, std::function<void()> act)
    {
        m_steps.append({what, std::move(ready), std::move(act)});
    }
    // Once this holds the case has failed for good (keys of ours reached
    // a foreign program): waiting on for the next step would only cost
    // the whole patience.
    void abandonWhen(std::function<bool()> failed) { m_failed = std::move(failed); }

    // Runs the steps; true when all were taken before the deadline.
    bool run(int timeoutMs = patienceMs)
    {
        m_next = 0;
        m_gaveUp = false;
        m_stuck.clear();
        m_timeoutMs = timeoutMs;
        m_deadline = QDeadlineTimer(timeoutMs);
        m_timer.start();
        // Every nested loop the steps opened has ended by the time this
        // wait sees them done: it only looks between turns of its own loop.
        waitUntil([this] { return (m_next >= m_steps.size() && !m_busy) || m_gaveUp; },
                  int(m_steps.size() + 1) * (timeoutMs + patienceMs));
        m_timer.stop();
        const bool done = m_next >= m_steps.size() && !m_gaveUp;
        if (!done && m_stuck.isEmpty())
            m_stuck = m_steps.value(m_next).what;
        m_steps.clear();
        m_failed = {};
        return done;
    }
    // The step that did not come, after a run that failed.
    QString stuckAt() const { return m_stuck; }

private:
    void tick()
    {
        if (m_next >= m_steps.size())
            return;
        // Also while a step's own action waits in a menu or dialog it
        // opened: this tick runs inside that loop, and ends it.
        if (m_deadline.hasExpired()) {
            if (!m_gaveUp)
                m_stuck = m_steps.at(m_next).what + openWindowsOfOurs();
            m_gaveUp = true;
            cancelWhatIsOpen();
            return;
        }
        if (m_busy || m_gaveUp)
            return;
        if (m_failed && m_failed()) {
            m_stuck = m_steps.at(m_next).what + QStringLiteral(" (abandoned: keys of ours reached the xterm)");
            m_gaveUp = true;
            cancelWhatIsOpen();
            return;
        }
        m_busy = true;
        if (m_steps.at(m_next).ready()) {
            const std::function<void()> act = m_steps.at(m_next).act;
            ++m_next;
            // Each step has the whole patience to come.
            m_deadline = QDeadlineTimer(m_timeoutMs);
            if (act)
                act();
        }
        m_busy = false;
    }

    static void cancelWhatIsOpen()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    }

    QTimer m_timer;
    QList<Step> m_steps;
    std::function<bool()> m_failed;
    qsizetype m_next = 0;
    bool m_busy = false;
    bool m_gaveUp = false;
    QDeadlineTimer m_deadline;
    int m_timeoutMs = patienceMs;
    QString m_stuck;
};

// One row of a table's outcome, printed as it is found, so that a run
// shows every case at once.
inline void reportCase(const std::string& name, const std::string& outcome)
{
    std::printf("HANDOVER | %s | %s\n", name.c_str(), outcome.c_str());
    std::fflush(stdout);
}

class KeyboardHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiagnosticLogger::shared().setLogDirectory(m_dir.path());
        defaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        defaults.set(QStringLiteral("hasSeenHoldCmdVHint"), true);
        AppDelegate::Services s = quietServices(m_dir.path());
        s.pasteboard = &pasteboard;
        s.frontApplication = &front;
        s.keyboard = &keyboard;
        s.pointerWatcher = &pointer;
        s.compositor = &compositor;
        s.windowDesktops = &desktops;
        s.focusOffers = &offers;
        s.defaults = &defaults;
        s.session = &session;
        s.loginItem = &loginItem;
        s.mailComposer = &mail; // the share menu has an entry
        s.notifyUser = [this](NoticeKind, const QString& title, const QString& text) {
            notices.append(title + QStringLiteral(": ") + text);
        };
        adjustServices(s);
        app = ComposedApp(s);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        ASSERT_TRUE(app->keyMonitor() && app->keyMonitor()->isMonitoring());
        arrivals = std::make_unique<KeyArrivals>([this](QWindow* window) { return nameOf(window); });

        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        image = ClipboardItem::makeImage(ImageHandle::fromImage(picture));
        app->clipboardManager()->setItems({ClipboardItem::makeText(QStringLiteral("picked words")), image});

        xterm = std::make_unique<RawXterm>();
        ASSERT_TRUE(xterm->activate());
        xdotool({QStringLiteral("type"), QString::fromLatin1(kCommand)});
        ASSERT_TRUE(xterm->waitBytes(kCommand)) << xterm->describeFocus().constData();
        m_checkpoint = xterm->bytes().size();
    }

    void TearDown() override
    {
        putAway();
        arrivals.reset();
        app.reset();
        releaseProcessSingletons();
        xterm.reset();
    }

    // A file's last say over the ports before the program is made.
    virtual void adjustServices(AppDelegate::Services&) {}

    PickerWindow* picker() const { return app->pickerWindow(); }
    QWidget* pickerWindow() const { return picker() ? picker()->window() : nullptr; }
    PreviewWindowController& preview() const { return app->itemTools()->preview(); }
    QWidget* settingsWindow() const { return app->settingsOpener()->window(); }
    FocusableBoardPanel* panel() const { return BoardOverlayWindow::shared().window(); }
    BoardOverlayView* panelView() const { return BoardOverlayWindow::shared().view(); }
    bool pickerShows() const { return picker() && PickerWindow::isOnScreen() && pickerWindow()->isVisible(); }

    // What a window of ours is called in a case's outcome.
    QString nameOf(QWindow* window) const
    {
        if (!window)
            return QStringLiteral("none");
        const auto is = [window](const QWidget* widget) { return widget && widget->windowHandle() == window; };
        if (is(pickerWindow()))
            return QStringLiteral("picker");
        if (is(panel()))
            return QStringLiteral("board panel");
        if (is(settingsWindow()))
            return QStringLiteral("settings");
        if (app->itemTools() && is(preview().window()))
            return QStringLiteral("preview");
        if (app->itemTools() && is(app->itemTools()->colorPicker().panel()))
            return QStringLiteral("colour panel");
        if (is(app->bugReportWindow()))
            return QStringLiteral("report form");
        return QStringLiteral("our ") + window->title() + QStringLiteral(" (")
               + QString::fromLatin1(window->metaObject()->className()) + QLatin1Char(')');
    }

    // The settings window shows, behind the xterm, or not at all.
    void setSettingsOpen(bool open)
    {
        if (open) {
            app->openSettings();
            ASSERT_TRUE(waitUntil([&] { return settingsWindow() && settingsWindow()->isActiveWindow(); }));
        } else if (settingsWindow()) {
            settingsWindow()->close();
            ASSERT_TRUE(waitUntil([&] { return !settingsWindow() || !settingsWindow()->isVisible(); }));
        }
        ASSERT_TRUE(xterm->activate());
        m_settingsOpen = open;
    }

    // The log's lines on hand-overs and stalls: why a window did not get
    // the keyboard.
    static std::string handOverLog()
    {
        DiagnosticLogger::shared().flush();
        QFile file(DiagnosticLogger::shared().logPath());
        if (!file.open(QIODevice::ReadOnly))
            return "nothing";
        std::string out;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.contains("KEYBOARD_HANDOVER") || line.contains("GUI_STALL"))
                out += line.toStdString() + " / ";
        return out.empty() ? std::string("nothing") : out;
    }

    // Holds Ctrl+V over the xterm until the picker has the keyboard; what
    // went wrong otherwise.
    std::optional<std::string> openPicker()
    {
        if (!xterm->activate())
            return "the xterm did not take the keyboard";
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+v")});
        const bool shown = waitUntil([&] { return pickerShows(); });
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+v")});
        if (!shown)
            return "the picker did not open";
        if (!picker()->previousApp() || picker()->previousApp()->windowId != xterm->window().toULongLong())
            return "the picker opened over " + (picker()->previousApp() ? picker()->previousApp()->name.toStdString()
                                                                         : std::string("nothing"));
        if (!waitUntil([&] { return hasKeyboard(pickerWindow()) && pickerWindow()->isActiveWindow(); }))
            return "the picker (" + std::to_string(quint64(pickerWindow()->windowHandle()->winId()))
                   + ", the widget says " + std::to_string(quint64(pickerWindow()->internalWinId()))
                   + ") did not take the keyboard, which is on " + keyboardHolder() + "; Qt's active window: "
                   + (QApplication::activeWindow() ? nameOf(QApplication::activeWindow()->windowHandle()).toStdString()
                                                   : std::string("none"))
                   + (QApplication::activeModalWidget() ? ", a modal window shows" : "") + "; the log says: "
                   + handOverLog();
        if (!waitUntil([&] { return pickerWindow()->geometry().height() > 100; }))
            return "the picker has no size";
        return std::nullopt;
    }

    // Every way of closing every window of `table` (each with its name and
    // closings), each from a picker opened anew over the xterm, with the
    // settings window open behind or not: `runOne(window, closing, name)`
    // opens the window, closes it and types the marker. A picker that does
    // not open fails that case alone.
    template <typename Window, typename RunOne>
    void forEachClosing(const QList<Window>& table, bool settingsOpen, RunOne runOne)
    {
        setSettingsOpen(settingsOpen);
        for (const Window& window : table) {
            for (const auto& closing : window.closings) {
                const std::string name = std::string(window.name) + " closed by " + closing.how
                                       + (settingsOpen ? ", settings open" : ", settings closed");
                if (const std::optional<std::string> failed = openPicker()) {
                    ADD_FAILURE() << name << ": " << *failed;
                    reportCase(name, "FAILS: " + *failed);
                    putAway();
                    xtermGotMeanwhile();
                    continue;
                }
                runOne(window, closing, name);
            }
        }
    }

    // A button of a history row's bar, pressed with the pointer.
    void pressRowButton(const ClipboardItem& item, RowButton button)
    {
        PickerListView* list = picker()->view()->listView();
        int row = -1;
        for (int i = 0; i < list->listModel().rowCount() && row < 0; ++i) {
            const PickerListEntry* entry = list->listModel().entry(i);
            if (entry->row && entry->row->item() && entry->row->item()->id == item.id)
                row = i;
        }
        ASSERT_GE(row, 0);
        waitForWindowManager();
        waitPastPostedEvents();
        const QRect entryRect = list->entryRect(row);
        pointerTo(list->viewport()->mapToGlobal(entryRect.center()));
        const std::optional<QRect> at = list->rowDelegate().buttonRect(*list->listModel().entry(row), entryRect, button);
        ASSERT_TRUE(at);
        clickAt(list->viewport()->mapToGlobal(at->center()));
    }

    // The middle of a history row, on the screen.
    QPoint rowCentre(const ClipboardItem& item)
    {
        PickerListView* list = picker()->view()->listView();
        waitForWindowManager();
        waitPastPostedEvents();
        for (int i = 0; i < list->listModel().rowCount(); ++i) {
            const PickerListEntry* entry = list->listModel().entry(i);
            if (entry->row && entry->row->item() && entry->row->item()->id == item.id)
                return list->viewport()->mapToGlobal(list->entryRect(i).center());
        }
        ADD_FAILURE() << "no row for the item";
        return {};
    }

    // A place inside the xterm's window, away from its edges.
    QPoint xtermPoint()
    {
        const QByteArray geometry = runTool(QStringLiteral("xdotool"),
                                            {QStringLiteral("getwindowgeometry"), QString::fromLatin1(xterm->window())});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Position: (\\d+),(\\d+)")).match(QString::fromUtf8(geometry));
        if (!match.hasMatch())
            ADD_FAILURE() << "no place for the xterm: " << geometry.constData();
        return QPoint(match.captured(1).toInt() + 40, match.captured(2).toInt() + 40);
    }

    // A place on the picker that does nothing when clicked: the footer.
    QPoint quietPlaceOnPicker()
    {
        QWidget* footer = picker()->view()->footer();
        waitForWindowManager();
        waitPastPostedEvents();
        return footer->mapToGlobal(QPoint(footer->width() / 2, footer->height() / 2));
    }

    // Types the marker once every request the program made so far is with
    // the window manager and done, and tells where it arrived: a window of
    // ours (and the field there), "xterm", "nowhere (...)" when the window
    // that had the keyboard shows no key, or "nowhere seen" when neither
    // got it in time.
    QString whereTheMarkerArrives()
    {
        waitPastPostedEvents();
        waitForWindowManager();
        const qsizetype mark = arrivals->mark();
        const qsizetype xtermBefore = xterm->bytes().size();
        const quint64 focusBefore = focusedWindow();
        xdotool({QStringLiteral("key"), QString::fromLatin1(kMarker)});
        // xdotool has left, so the server has sent the key to the window
        // that had the focus then. If that was one and the same window
        // before and after, and it can show nothing (no window of ours, nor
        // the xterm, nor another window a file watches), the key is lost:
        // no need to wait for it.
        const quint64 focusAfter = focusedWindow();
        if (focusBefore == focusAfter && !isWatched(focusAfter))
            return QStringLiteral("nowhere (the keyboard is on \"%1\", %2)")
                .arg(QString::fromUtf8(runTool(QStringLiteral("xdotool"),
                                               {QStringLiteral("getwindowname"), QString::number(focusAfter)})
                                           .trimmed()))
                .arg(focusAfter);
        std::optional<KeyArrivals::Arrival> ours;
        bool inXterm = false;
        waitUntil([&] {
            ours = arrivals->firstOf(kMarker, mark);
            inXterm = xterm->bytes().mid(xtermBefore).contains(kMarker);
            return ours || inXterm || !markerSeenElsewhere().isEmpty();
        });
        if (ours)
            return ours->window + (ours->field.isEmpty() ? QString() : QStringLiteral(" / ") + ours->field);
        if (inXterm)
            return QStringLiteral("xterm");
        const QString elsewhere = markerSeenElsewhere();
        return elsewhere.isEmpty() ? QStringLiteral("nowhere seen") : elsewhere;
    }
    // A quick Ctrl+V, then Escape, into the xterm that has the keyboard,
    // each once the one before has arrived; what the xterm read meanwhile.
    QByteArray typeCtrlVAndEscapeIntoXterm()
    {
        const qsizetype from = xterm->bytes().size();
        const auto got = [&] { return xterm->bytes().mid(from); };
        pressKey(QStringLiteral("ctrl+v"));
        waitUntil([&] { return got().contains('\x16'); });
        pressKey(QStringLiteral("Escape"));
        waitUntil([&] { return got().contains('\x1b'); });
        return got();
    }

    // Another foreign window a file watches; none here.
    virtual QString markerSeenElsewhere() { return {}; }
    virtual bool watchesElsewhere(quint64) { return false; }

    // A window whose keys a case can see: one of ours, the xterm's, or
    // another a file watches.
    bool isWatched(quint64 window)
    {
        if (window <= 1)
            return false;
        if (isWithin(window, xterm->window().toULongLong()) || watchesElsewhere(window))
            return true;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowHandle() && top->windowHandle()->handle()
                && isWithin(window, quint64(top->windowHandle()->winId())))
                return true;
        return false;
    }

    // Closes whatever of ours is still open over the xterm, as a user
    // would have to: menus, dialogs, the tools and the picker.
    void putAway()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        if (app && app->itemTools()) {
            app->itemTools()->closePreviews();
            if (QWidget* colours = app->itemTools()->colorPicker().panel())
                colours->close();
        }
        if (app && picker() && pickerWindow()->isVisible())
            picker()->dismiss(QStringLiteral("esc"));
        if (app && app->bugReportWindow() && app->bugReportWindow()->isVisible())
            app->bugReportWindow()->close();
        if (app && settingsWindow() && settingsWindow()->isVisible() != m_settingsOpen) {
            if (m_settingsOpen) {
                // Back as the case found it: it takes the keyboard once
                // shown, and only then may the xterm have it again.
                app->openSettings();
                waitUntil([&] { return settingsWindow()->isActiveWindow(); });
            } else {
                settingsWindow()->close();
            }
        }
        putAwayMore();
        waitUntil([] { return !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); });
        waitUntil([&] { return !picker() || !pickerWindow()->isVisible(); });
    }
    // A file's own windows to put away.
    virtual void putAwayMore() {}

    // What the xterm got since the last call, up to the sentinel typed now
    // into it (brought to the front for it).
    QByteArray xtermGotMeanwhile()
    {
        if (!xterm->activate())
            return "(the xterm could not be brought back: " + xterm->describeFocus() + ")";
        const QByteArray before = xterm->bytes();
        xdotool({QStringLiteral("type"), QString::fromLatin1(kSentinel)});
        waitUntil([&] { return xterm->bytes().size() > before.size() && xterm->bytes().endsWith(kSentinel); });
        const QByteArray all = xterm->bytes();
        const QByteArray meanwhile = all.mid(m_checkpoint, all.size() - m_checkpoint - kSentinel.size());
        m_checkpoint = all.size();
        return meanwhile;
    }

    static std::string printable(const QByteArray& bytes)
    {
        std::string out;
        for (const char c : bytes) {
            if (c >= 0x20 && c < 0x7f)
                out += c;
            else
                out += QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toStdString();
        }
        return out.empty() ? std::string("nothing") : out;
    }

    // One case: the window is opened and closed by `steps`, then the
    // marker is typed. It must arrive in `expected` (a window of ours, or
    // "xterm"), and the xterm must get nothing else. `whileOpen` checks
    // what must hold after the steps, before the marker.
    void runCase(const std::string& name, Steps& steps, const QString& expected,
                 const std::function<void()>& whileOpen = {})
    {
        SCOPED_TRACE(name);
        // The marker is typed, and everything put away, by steps as well:
        // a dialog that stays open (or a menu) keeps the test's own code
        // waiting in its loop until it closes.
        bool settled = false;
        QString arrived = QStringLiteral("(not typed)");
        const bool toXterm = expected == QStringLiteral("xterm");
        std::optional<QByteArray> keysAfter;
        steps.add(QStringLiteral("the marker"), [] { return true; }, [&] {
            settled = true;
            if (whileOpen)
                whileOpen();
            arrived = whereTheMarkerArrives();
            // Back in the xterm, the user's keys are the xterm's again: a
            // quick Ctrl+V is typed on as the xterm's ^V, and Escape is not
            // kept for a window of ours that went.
            if (toXterm && arrived == expected)
                keysAfter = typeCtrlVAndEscapeIntoXterm();
        });
        steps.add(QStringLiteral("put away"), [] { return true; }, [&] { putAway(); });
        const qsizetype xtermBefore = xterm->bytes().size();
        steps.abandonWhen([&] { return !settled && xterm->bytes().size() > xtermBefore; });
        std::string holderWhenStuck;
        const bool stepsDone = steps.run();
        if (!settled)
            holderWhenStuck = keyboardHolder();
        EXPECT_TRUE(settled) << "stuck at: " << steps.stuckAt().toStdString() << "; the keyboard is on "
                             << holderWhenStuck;
        // A window alone names no field: any field there will do.
        const bool rightPlace = expected.contains(QStringLiteral(" / "))
                                    ? arrived == expected
                                    : arrived.section(QStringLiteral(" / "), 0, 0) == expected;
        EXPECT_TRUE(rightPlace) << "the marker arrived in " << arrived.toStdString() << ", not in "
                                << expected.toStdString();
        putAway();
        // Windows a case replaced (a board opened anew) go now, out of
        // every loop, so that the next case cannot find them half gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QByteArray meanwhile = xtermGotMeanwhile();
        const QByteArray xtermExpected = toXterm ? kMarker + (keysAfter ? kKeysAfter : QByteArray()) : QByteArray();
        EXPECT_EQ(printable(meanwhile), printable(xtermExpected)) << "the xterm got keys of ours, or lost its own";
        if (keysAfter) {
            EXPECT_EQ(printable(*keysAfter), printable(kKeysAfter)) << "Ctrl+V and Escape did not reach the xterm";
        }
        const bool held = settled && stepsDone && rightPlace && meanwhile == xtermExpected;
        reportCase(name, (held ? "ok" : "FAILS") + std::string(": marker in ") + arrived.toStdString()
                             + ", xterm got " + printable(meanwhile)
                             + (settled ? std::string() : ", stuck at " + steps.stuckAt().toStdString()));
    }

    static inline const QByteArray kCommand = "echo HARMED";

    QTemporaryDir m_dir;
    X11Pasteboard pasteboard;
    X11FrontApplication front;
    X11GlobalKeyboard keyboard;
    X11PointerWatcher pointer;
    X11CompositorProbe compositor;
    X11WindowDesktops desktops;
    X11WindowFocusOffers offers;
    UserDefaults defaults;
    FakeSessionInfo session;
    FakeMailComposer mail;
    LoginItem loginItem{m_dir.path() + QStringLiteral("/autostart")};
    ComposedApp app;
    ClipboardItem image;
    QStringList notices;
    std::unique_ptr<KeyArrivals> arrivals;
    std::unique_ptr<RawXterm> xterm;
    bool m_settingsOpen = false;
    qsizetype m_checkpoint = 0;
};

} // namespace quorvane::test
