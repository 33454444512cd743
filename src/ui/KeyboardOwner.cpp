#include "ui/KeyboardOwner.h"
#include "ui/NativeWindowId.h"

#include "platform/WindowFocusOffers.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quorvane {

namespace {

bool isTransient(const QWidget* window)
{
    // Menus and tips come and go with their own hold on the keyboard.
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop;
}

} // namespace

KeyboardOwner::KeyboardOwner(FrontApplication* front, QObject* parent)
    : QObject(parent), m_front(front), m_check(new QTimer(this))
{
    m_check->setSingleShot(true);
    connect(m_check, &QTimer::timeout, this, &KeyboardOwner::checkHandOver);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        connect(app, &QGuiApplication::focusWindowChanged, this, &KeyboardOwner::windowFocused);
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (!now)
                return;
            if (const int at = indexOf(now->window()); at >= 0)
                m_stack[at].field = now;
        });
    }
}

KeyboardOwner::~KeyboardOwner()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_handOver) {
        const QList<std::function<void(bool)>> waiting = std::move(m_handOver->waiting);
        m_handOver.reset();
        for (const auto& then : waiting)
            then(false);
    }
}

void KeyboardOwner::setFocusOffers(WindowFocusOffers* offers)
{
    if (m_offers)
        disconnect(m_offers, nullptr, this, nullptr);
    m_offers = offers;
    if (offers)
        connect(offers, &WindowFocusOffers::fellBackTo, this, &KeyboardOwner::fellBackTo);
}

// --- The stack -----------------------------------------------------------

int KeyboardOwner::indexOf(const QWidget* window) const
{
    if (!window)
        return -1;
    for (int i = int(m_stack.size()) - 1; i >= 0; --i)
        if (m_stack.at(i).window == window)
            return i;
    return -1;
}

QWidget* KeyboardOwner::holder() const
{
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it)
        if (it->window && it->window->isVisible())
            return it->window;
    return nullptr;
}

bool KeyboardOwner::holds(const QWidget* window) const { return window && indexOf(window->window()) >= 0; }

bool KeyboardOwner::isOver(const QWidget* upper, const QWidget* lower) const
{
    const int top = upper ? indexOf(upper->window()) : -1;
    const int bottom = lower ? indexOf(lower->window()) : -1;
    return top >= 0 && bottom >= 0 && top > bottom;
}

bool KeyboardOwner::isOurs(quint64 windowId) const
{
    if (windowId == 0)
        return false;
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [windowId](QWindow* window) { return window->handle() && quint64(window->winId()) == windowId; });
}

QWidget* KeyboardOwner::ownWidgetOf(const QWindow* window) const
{
    if (!window)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return top;
    return nullptr;
}

std::optional<quint64> KeyboardOwner::activeWindow() const
{
    return m_front ? m_front->activeWindow() : std::nullopt;
}

void KeyboardOwner::watch(QWidget* window)
{
    connect(window, &QObject::destroyed, this, &KeyboardOwner::gone, Qt::UniqueConnection);
}

void KeyboardOwner::unwatch(QWidget* window)
{
    if (window && indexOf(window) < 0)
        disconnect(window, &QObject::destroyed, this, &KeyboardOwner::gone);
}

void KeyboardOwner::prune()
{
    m_stack.erase(std::remove_if(m_stack.begin(), m_stack.end(),
                                 [](const Entry& entry) { return !entry.window || !entry.window->isVisible(); }),
                  m_stack.end());
}

void KeyboardOwner::noteProgramInFront(const QWidget* taking)
{
    const std::optional<quint64> active = activeWindow();
    if (active && *active != 0 && !isOurs(*active)) {
        // Not while the keyboard is on its way to a window of ours: what is
        // in front then is where the manager put it meanwhile.
        if (!(m_handOver && m_handOver->window))
            leaveToProgram(*active);
        return;
    }
    prune();
    // Come to us from a program: the one last in front is the one beneath.
    if (m_front && (m_stack.isEmpty() || !m_program))
        if (std::optional<FrontApp> last = m_front->lastForeign(); last && last->windowId != 0)
            m_program = std::move(last);
    // A window of ours has the keyboard that took it without us (made
    // before we were): it lies beneath too. Qt tells of the keyboard
    // leaving a window a moment late, so the server has the last word on
    // whether it still has it.
    QWidget* own = QApplication::activeWindow();
    const bool ownHasIt = own && (!active || *active == 0 || *active == nativeWindowId(*own));
    if (ownHasIt && own != taking && !isTransient(own) && own->isVisible() && indexOf(own) < 0
        && !own->windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        m_stack.append(Entry{own, own->focusWidget()});
        watch(own);
    }
}

void KeyboardOwner::leaveToProgram(quint64 windowId)
{
    // Described by its own window: what is in front may have changed since
    // `windowId` was read, and a program known only by its window would be
    // pasted into without the stroke its kind needs.
    std::optional<FrontApp> program = m_front ? m_front->applicationOf(windowId) : std::nullopt;
    if (!program || program->windowId != windowId) {
        program = FrontApp{};
        program->windowId = windowId;
    }
    m_program = std::move(program);
    const bool hadOurs = !m_stack.isEmpty();
    const QList<Entry> left = std::exchange(m_stack, {});
    for (const Entry& entry : left)
        unwatch(entry.window);
    if (hadOurs)
        Q_EMIT holderChanged();
}

void KeyboardOwner::userWentElsewhere()
{
    // The manager may not have given the clicked window the keyboard yet:
    // whatever it gives it to, none of ours asks for it back.
    if (m_handOver)
        finishHandOver(false, true);
    const std::optional<quint64> active = activeWindow();
    if (active && *active != 0 && !isOurs(*active)) {
        leaveToProgram(*active);
        return;
    }
    const QList<Entry> left = std::exchange(m_stack, {});
    for (const Entry& entry : left)
        unwatch(entry.window);
    if (!left.isEmpty())
        Q_EMIT holderChanged();
}

bool KeyboardOwner::userMovedToAnotherProgram()
{
    const std::optional<quint64> active = activeWindow();
    if (!active || *active == 0 || isOurs(*active))
        return false;
    if (m_program && *active == m_program->windowId)
        return false;
    if (m_handOver && !m_handOver->window && m_handOver->program == *active)
        return false;
    leaveToProgram(*active);
    return true;
}

void KeyboardOwner::take(QWidget* window, QWidget* field)
{
    if (!window)
        return;
    window = window->window();
    noteProgramInFront(window);
    QPointer<QWidget> remembered;
    if (const int at = indexOf(window); at >= 0)
        remembered = m_stack.takeAt(at).field;
    if (field && field->window() != window)
        field = nullptr;
    m_stack.append(Entry{window, field ? field : remembered ? remembered.data() : window->focusWidget()});
    watch(window);
    Q_EMIT holderChanged();
    handOverTo(window, false);
}

void KeyboardOwner::release(QWidget* window)
{
    if (!window)
        return;
    window = window->window();
    const int at = indexOf(window);
    if (at < 0)
        return;
    const bool held = at == int(m_stack.size()) - 1;
    m_stack.removeAt(at);
    unwatch(window);
    prune();
    Q_EMIT holderChanged();
    if (!held)
        return;
    if (m_handOver && m_handOver->window == window)
        finishHandOver(false, true);
    // Whatever the manager did as the window went (it may have put the
    // keyboard elsewhere already), what lies beneath gets it.
    handOverToTop();
}

void KeyboardOwner::gone(QObject* object)
{
    // Only its address is left: the stack's guarded pointers are null now.
    const bool held = !m_stack.isEmpty() && !m_stack.last().window;
    const bool handingOver = m_handOver && m_handOver->program == 0 && !m_handOver->window;
    Q_UNUSED(object);
    prune();
    Q_EMIT holderChanged();
    if (handingOver)
        finishHandOver(false, true);
    if (held)
        handOverToTop();
}

bool KeyboardOwner::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !isTransient(widget)) {
            if (type == QEvent::Hide) {
                release(widget);
            } else if (widget->isModal() && indexOf(widget) < 0) {
                // A file dialog or an alert of ours is answered at once.
                take(widget);
            } else {
                // Qt tells of the show before it asks the server to map the
                // window: the program in front now is the one the user works
                // in. Once mapped, a manager that gives new windows the
                // keyboard may have given it this one before it is taken.
                noteProgramInFront(widget);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- Handing the keyboard on ---------------------------------------------

void KeyboardOwner::handOverToTop()
{
    prune();
    if (!m_stack.isEmpty()) {
        handOverTo(m_stack.last().window, true);
        return;
    }
    if (!m_front)
        return;
    if (m_program && m_front->isShowing(m_program->windowId)) {
        handOverToProgram(m_program->windowId);
        return;
    }
    // The program beneath has gone: the one last in front takes the
    // keyboard, rather than whichever window the manager would pick.
    if (const std::optional<FrontApp> last = m_front->lastForeign(); last && last->windowId != 0)
        handOverToProgram(last->windowId);
}

void KeyboardOwner::handOverTo(QWidget* window, bool afterGoing)
{
    startHandOver(window, 0, afterGoing);
    window->raise();
    window->activateWindow();
    if (QApplication::activeWindow() == window)
        focusField(m_stack.last());
}

void KeyboardOwner::handOverToProgram(quint64 windowId)
{
    startHandOver(nullptr, windowId, true);
    m_front->activate(windowId);
}

void KeyboardOwner::startHandOver(QWidget* window, quint64 program, bool afterGoing)
{
    QList<std::function<void(bool)>> waiting;
    if (m_handOver) {
        // Those waiting for the same program keep waiting; for another, it
        // will not come.
        if (!window && !m_handOver->window && m_handOver->program == program)
            waiting = std::move(m_handOver->waiting);
        finishHandOver(false, true);
    }
    m_handOver = HandOver{};
    m_handOver->window = window;
    m_handOver->program = program;
    m_handOver->afterGoing = afterGoing;
    m_handOver->waiting = std::move(waiting);
    m_handOver->clock.start();
    m_check->start(m_timings.firstCheckMs);
    noteHandingBack();
}

quint64 KeyboardOwner::windowTakingKeyboardBack() const
{
    if (!m_handOver || m_handOver->window || !m_handOver->afterGoing)
        return 0;
    return m_handOver->program;
}

std::optional<FrontApp> KeyboardOwner::programTakingKeyboardBack() const
{
    const quint64 window = windowTakingKeyboardBack();
    if (window == 0)
        return std::nullopt;
    if (m_program && m_program->windowId == window)
        return m_program;
    // The one last in front, the program beneath having gone.
    std::optional<FrontApp> program = m_front ? m_front->applicationOf(window) : std::nullopt;
    if (!program || program->windowId != window) {
        program = FrontApp{};
        program->windowId = window;
    }
    return program;
}

void KeyboardOwner::noteHandingBack()
{
    const quint64 now = windowTakingKeyboardBack();
    if (std::exchange(m_handingBackTo, now) != now)
        Q_EMIT handingBackChanged();
}

void KeyboardOwner::programHeld(quint64 window)
{
    if (m_handOver && !m_handOver->window && m_handOver->program == window)
        finishHandOver(true);
}

bool KeyboardOwner::handOverConfirmed() const
{
    const std::optional<quint64> active = activeWindow();
    if (m_handOver->window) {
        QWidget* window = m_handOver->window;
        if (active)
            return nativeWindowId(*window) && *active == nativeWindowId(*window);
        return QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == window->windowHandle();
    }
    // Where the server cannot tell, the request is all there is.
    return !active || *active == m_handOver->program;
}

void KeyboardOwner::checkHandOver()
{
    if (!m_handOver)
        return;
    if (m_handOver->window ? !m_handOver->window->isVisible() : !m_front || !m_front->isShowing(m_handOver->program)) {
        finishHandOver(false);
        return;
    }
    if (handOverConfirmed()) {
        if (m_handOver->afterGoing && !m_handOver->heldOnce) {
            m_handOver->heldOnce = true;
            m_check->start(m_timings.settleMs);
            return;
        }
        finishHandOver(true);
        return;
    }
    // The program held the keyboard, and now another program has it: the
    // user went there (Alt+Tab, a pager) as soon as the paste landed. A
    // fallback of the manager's for the window we hid comes before our
    // request, and is no reason to pull the user back.
    if (!m_handOver->window && m_handOver->heldOnce) {
        const std::optional<quint64> active = activeWindow();
        if (active && *active != 0 && !isOurs(*active)) {
            finishHandOver(false);
            userMovedToAnotherProgram();
            return;
        }
    }
    m_handOver->heldOnce = false;
    if (m_handOver->clock.elapsed() >= m_timings.giveUpMs) {
        finishHandOver(false);
        return;
    }
    // The window manager dropped the request, or has not got to it yet:
    // asked again, as a pager asks, which managers obey at once.
    ++m_handOver->attempts;
    if (QWidget* window = m_handOver->window) {
        window->raise();
        if (QWindow* handle = window->windowHandle())
            handle->requestActivate();
        if (m_front && nativeWindowId(*window))
            m_front->activate(nativeWindowId(*window));
    } else {
        m_front->activate(m_handOver->program);
    }
    const int wait = m_timings.firstCheckMs << std::min(m_handOver->attempts, 12);
    m_check->start(std::min(wait, m_timings.longestWaitMs));
}

void KeyboardOwner::finishHandOver(bool confirmed, bool superseded)
{
    if (!m_handOver)
        return;
    HandOver done = std::move(*m_handOver);
    m_handOver.reset();
    m_check->stop();
    noteHandingBack();
    if (m_log && !superseded && (!confirmed || done.attempts > 0)) {
        const bool ours = done.window || done.program == 0;
        m_log(
            QStringLiteral("KEYBOARD_HANDOVER"),
            {{QStringLiteral("to"), ours ? QStringLiteral("own-window") : QStringLiteral("program")},
             {QStringLiteral("outcome"), confirmed ? QStringLiteral("taken") : QStringLiteral("not-taken")},
             {QStringLiteral("retries"), QString::number(done.attempts)},
             {QStringLiteral("ms"), QString::number(done.clock.elapsed())}});
    }
    if (confirmed && done.window && !m_stack.isEmpty() && m_stack.last().window == done.window)
        focusField(m_stack.last());
    for (const auto& then : done.waiting)
        then(confirmed);
}

void KeyboardOwner::focusField(const Entry& entry)
{
    QWidget* field = entry.field;
    if (!field || field->window() != entry.window || !field->isVisible() || !field->isEnabled())
        return;
    if (!field->hasFocus())
        field->setFocus(Qt::OtherFocusReason);
}

void KeyboardOwner::windowFocused(QWindow* window)
{

    if (!window) {
        // Qt tells of the keyboard leaving us a moment late; on the next
        // turn whatever has it since is asked for.
        QTimer::singleShot(0, this, &KeyboardOwner::keyboardLeftUs);
        return;
    }
    QWidget* widget = ownWidgetOf(window);
    // A window that never takes the keyboard holds none, whatever Qt says.
    if (!widget || isTransient(widget) || window->flags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return;
    const int at = indexOf(widget);
    if (m_handOver && m_handOver->window == widget) {
        // It took the keyboard: asking again would only fight a user who
        // has moved on since. Right after a window went, the manager may
        // still fall back on another: then only the server's word counts.
        if (!m_handOver->afterGoing)
            finishHandOver(true);
        if (at == int(m_stack.size()) - 1)
            focusField(m_stack.last());
        return;
    }
    // Another window of ours, right after one went, is the manager's
    // fallback, not the user's choice: the hand-over goes on.
    if (m_handOver && m_handOver->afterGoing)
        return;
    if (m_handOver)
        finishHandOver(false, true);
    if (at >= 0 && at == int(m_stack.size()) - 1) {
        focusField(m_stack.last());
        return;
    }
    // The user chose this window of ours (a click, the window switcher).
    if (at < 0)
        noteProgramInFront(widget);
    QPointer<QWidget> field;
    if (const int now = indexOf(widget); now >= 0)
        field = m_stack.takeAt(now).field;
    m_stack.append(Entry{widget, field ? field : QPointer<QWidget>(widget->focusWidget())});
    watch(widget);
    Q_EMIT holderChanged();
}

void KeyboardOwner::keyboardLeftUs()
{
    if (QGuiApplication::focusWindow() || m_handOver)
        return;
    const std::optional<quint64> active = activeWindow();
    if (!active || *active == 0 || isOurs(*active))
        return;
    if (!m_stack.isEmpty() || !m_program || m_program->windowId != *active)
        leaveToProgram(*active);
}

void KeyboardOwner::fellBackTo(quint64 windowId)
{
    // The manager fell back on a window of ours that takes the keyboard only
    // when asked (the board panel): nobody chose it.
    if (m_handOver)
        return;
    const QWindowList windows = QGuiApplication::allWindows();
    const bool refusing = std::any_of(windows.begin(), windows.end(), [windowId](QWindow* window) {
        return window->handle() && quint64(window->winId()) == windowId
               && window->flags().testFlag(Qt::WindowDoesNotAcceptFocus);
    });
    if (refusing)
        handOverToTop();
}

// --- Where typing goes ---------------------------------------------------

bool KeyboardOwner::takesPaste(const QWidget* widget)
{
    if (!widget || !widget->isEnabled() || widget->property("readOnly").toBool())
        return false;
    return widget->metaObject()->indexOfMethod("paste()") >= 0;
}

KeyboardOwner::Place KeyboardOwner::placeOf(const Entry& entry) const
{
    Place place;
    QWidget* field = entry.field;
    if (!field || field->window() != entry.window || !field->isVisible())
        field = entry.window->focusWidget();
    if (takesPaste(field) && field->isVisible()) {
        place.kind = Place::Kind::ownField;
        place.widget = field;
        return place;
    }
    place.kind = Place::Kind::ownWindow;
    place.widget = entry.window;
    return place;
}

KeyboardOwner::Place KeyboardOwner::programPlace() const
{
    Place place;
    if (!m_program)
        return place;
    place.program = m_program;
    place.kind = !m_front || m_front->isShowing(m_program->windowId) ? Place::Kind::program : Place::Kind::programGone;
    return place;
}

KeyboardOwner::Place KeyboardOwner::whereTyping(const QWidget* passOver)
{
    prune();
    // Moved on to another program a moment ago, before Qt has said so.
    if (!m_handOver)
        userMovedToAnotherProgram();
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it)
        if (it->window != passOver)
            return placeOf(*it);
    return programPlace();
}

KeyboardOwner::Place KeyboardOwner::whereTypingBeneath(const QWidget* leaving)
{
    prune();
    const int at = leaving ? indexOf(leaving->window()) : -1;
    if (at < 0)
        return whereTyping();
    if (at > 0)
        return placeOf(m_stack.at(at - 1));
    return programPlace();
}

KeyboardOwner::Place KeyboardOwner::userProgramPlace()
{
    if (!m_handOver)
        userMovedToAnotherProgram();
    if (!m_program && m_front)
        if (std::optional<FrontApp> last = m_front->lastForeign(); last && last->windowId != 0)
            m_program = std::move(last);
    return programPlace();
}

void KeyboardOwner::whenProgramHolds(const FrontApp& program, std::function<void(bool)> then)
{
    if (!m_front) {
        then(true);
        return;
    }
    if (!m_front->isShowing(program.windowId)) {
        then(false);
        return;
    }
    const std::optional<quint64> active = activeWindow();
    if (!active || *active == program.windowId) {
        then(true);
        return;
    }
    // The program gets the keyboard: none of ours holds it any more.
    if (!(m_handOver && !m_handOver->window && m_handOver->program == program.windowId)) {
        const bool hadOurs = !m_stack.isEmpty();
        const QList<Entry> left = std::exchange(m_stack, {});
        for (const Entry& entry : left)
            unwatch(entry.window);
        m_program = program;
        if (hadOurs)
            Q_EMIT holderChanged();
        handOverToProgram(program.windowId);
    }
    m_handOver->waiting.append(std::move(then));
}

} // namespace quorvane
