#include "app/PasteLine.h"

#include "app/SyntheticPaste.h"
#include "platform/PasteboardFormats.h"
#include "store/DiagnosticLogger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace quorvane {

namespace {

QString kindName(PasteRequest::Kind kind)
{
    switch (kind) {
    case PasteRequest::Kind::tap:
        return QStringLiteral("tap");
    case PasteRequest::Kind::pick:
        return QStringLiteral("pick");
    case PasteRequest::Kind::boardKey:
        return QStringLiteral("board");
    case PasteRequest::Kind::panelRow:
        return QStringLiteral("panel-row");
    case PasteRequest::Kind::queueStep:
        return QStringLiteral("queue");
    case PasteRequest::Kind::plainText:
        return QStringLiteral("plain");
    case PasteRequest::Kind::picker:
        return QStringLiteral("picker");
    }
    return {};
}

PasteboardPayload plainTextPayload(const QString& text)
{
    PasteboardPayload payload;
    payload.setPlainText(text);
    return payload;
}

// What a terminal that takes text alone is told it cannot have.
QString textOnlyNotice(const PasteboardPayload& payload, const QString& where)
{
    const QStringList types = payload.types();
    const bool picture = std::any_of(types.cbegin(), types.cend(),
                                     [](const QString& t) { return t.startsWith(QLatin1String("image/")); });
    const QString what = picture                                            ? QStringLiteral("the picture")
                       : types.contains(QStringLiteral("text/uri-list")) ? QStringLiteral("the files")
                                                                          : QStringLiteral("the clipboard");
    return QStringLiteral("Couldn't paste ") + what + QStringLiteral(" \u2014 ")
         + (where.isEmpty() ? QStringLiteral("This terminal") : where) + QStringLiteral(" takes text only");
}

} // namespace

PasteDestination PasteDestination::program(quint64 window, const QString& windowClass, const QString& name)
{
    PasteDestination target;
    target.kind = Kind::program;
    target.window = window;
    target.windowClass = windowClass;
    target.name = name;
    return target;
}

PasteDestination PasteDestination::ownField(QWidget* field)
{
    PasteDestination target;
    target.kind = Kind::ownField;
    target.field = field;
    return target;
}

PasteDestination PasteDestination::nowhere(const QString& notice)
{
    PasteDestination target;
    target.kind = Kind::nowhere;
    target.notice = notice;
    return target;
}

PasteDestination PasteDestination::gate()
{
    PasteDestination target;
    target.kind = Kind::gate;
    return target;
}

QString PasteLine::withheldNotice()
{
    return QStringLiteral("Nothing was pasted: the window you were working in has gone. The item is on the clipboard.");
}

PasteLine::PasteLine(const Services& services, QObject* parent)
    : QObject(parent), m_services(services)
{
    if (!m_services.startTimer) {
        m_services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(fire));
        };
    }
    if (!m_services.onMain)
        m_services.onMain = [](std::function<void()> f) { f(); };
    if (!m_services.post)
        m_services.post = [this](std::function<void()> f) { QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection); };
    // The server tells on its own thread; the line hears it on its own.
    connect(m_services.server, &ClipboardServer::requested, this, [this](quint64 offer) { onRequested(offer); });
    connect(m_services.server, &ClipboardServer::delivered, this, [this](quint64 offer) { onDelivered(offer); });
}

PasteLine::~PasteLine()
{
    // Nobody is left to type what the keyboard holds: it goes back now.
    std::vector<quint64> holds;
    {
        std::lock_guard lock(m_mutex);
        holds.swap(m_holds);
        for (const Entry& e : m_entries)
            if (e.paste && e.paste->keysHeld)
                holds.push_back(e.paste->keysHeld);
    }
    if (m_current && m_current->keysHeld)
        holds.push_back(m_current->keysHeld);
    if (m_lent)
        m_services.server->giveBackPrimary(m_lent);
    for (const quint64 hold : holds)
        m_services.keyboard->letGoOfKeys(hold);
}

quint64 PasteLine::add(PasteRequest request) { return join(std::move(request), 0); }

quint64 PasteLine::addHandedOn(PasteRequest request, quint64 serverTime) { return join(std::move(request), serverTime); }

quint64 PasteLine::join(PasteRequest request, quint64 handedOnAt)
{
    quint64 joined;
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_LINE_JOIN"), {{QStringLiteral("kind"), kindName(request.kind)}});
    {
        std::lock_guard lock(m_mutex);
        Entry entry;
        entry.paste = std::move(request);
        entry.seq = joined = m_nextSeq++;
        entry.serverTime = handedOnAt;
        entry.handedOn = handedOnAt != 0;
        // A paste handed on late (its press read again once a window of
        // ours went) goes ahead of the keys typed after its press that
        // still wait: the display server's time says they came after it.
        auto at = m_entries.end();
        while (handedOnAt != 0 && at != m_entries.begin()) {
            const Entry& before = *std::prev(at);
            if (before.paste || before.keyStarted || before.serverTime == 0
                || serverTimesApart(before.serverTime, handedOnAt) <= 0)
                break;
            --at;
        }
        m_entries.insert(at, std::move(entry));
    }
    wake();
    return joined;
}

void PasteLine::typeOn(const KeyChord& key, quint64 serverTime)
{
    bool handedOn = false;
    {
        std::lock_guard lock(m_mutex);
        if (serverTime != 0)
            if (const auto due = m_handOverDue.find(serverTime); due != m_handOverDue.end()) {
                m_handOverDue.erase(due);
                handedOn = true;
            }
    }
    // A modifier pressed while the keys are held goes with the key it
    // modifies; typed alone it could open a menu bar.
    if (isModifierKey(key.key())) {
        wake(); // it may have been the last key handed on
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        Entry entry;
        entry.key = key;
        entry.serverTime = serverTime;
        entry.seq = m_nextSeq++;
        entry.handedOn = handedOn;
        auto at = m_entries.end();
        if (handedOn) {
            // Typed before the keyboard was held: ahead of all that joined
            // since, pastes too, behind the keys handed on before it.
            at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
                return e.seq >= m_handOverMark && !(e.handedOn && serverTimesApart(e.serverTime, serverTime) <= 0);
            });
        } else {
            // Keys handed over by a window of ours may come after keys the
            // keyboard took later: the display server's time puts them back
            // in the order typed, never ahead of the paste they came after.
            while (serverTime != 0 && at != m_entries.begin()) {
                const Entry& before = *std::prev(at);
                if (before.paste || before.serverTime == 0 || serverTimesApart(before.serverTime, serverTime) <= 0)
                    break;
                --at;
            }
        }
        m_entries.insert(at, std::move(entry));
    }
    wake();
}

void PasteLine::letGoWhenDone(quint64 keysHeld)
{
    if (keysHeld == 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_holds.push_back(keysHeld);
    }
    wake();
}

void PasteLine::awaitHandOver(const std::vector<quint64>& serverTimes, quint64 after)
{
    if (serverTimes.empty())
        return;
    quint64 session;
    {
        std::lock_guard lock(m_mutex);
        m_handOverDue.insert(serverTimes.begin(), serverTimes.end());
        m_handOverMark = after + 1;
        session = ++m_handOverSession;
    }
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_HANDOVER_AWAIT"),
                                   {{QStringLiteral("keys"), QString::number(serverTimes.size())}});
    // A key that never comes (its window's thread stuck, or it went to
    // another window after all) holds the others up this long at most.
    m_services.post([this, session] {
        m_services.startTimer(m_services.timings.handOverWait, [this, session] {
            {
                std::lock_guard lock(m_mutex);
                if (session != m_handOverSession || m_handOverDue.empty())
                    return;
                DiagnosticLogger::shared().log(QStringLiteral("PASTE_HANDOVER_LATE"),
                                               {{QStringLiteral("missing"), QString::number(m_handOverDue.size())}});
                m_handOverDue.clear();
            }
            wake();
        });
    });
}

bool PasteLine::waitsForHandOver(const Entry* entry) const
{
    // What joined before the keyboard was held (the paste the keys came
    // after) goes on; so do the keys handed on.
    return !m_handOverDue.empty() && (!entry || (entry->seq >= m_handOverMark && !entry->handedOn));
}

void PasteLine::openGate(quint64 window)
{
    {
        std::lock_guard lock(m_mutex);
        // Only a gate waiting, or on its way, is opened: a later one waits
        // for a later opening.
        const bool queued = std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& e) {
            return e.paste && e.paste->target.kind == PasteDestination::Kind::gate;
        });
        if (!queued && m_step != Step::gate)
            return;
        m_gateOpened = true;
        m_gateWindow = window;
    }
    m_services.post([this] { onGateOpened(); });
}

quint64 PasteLine::schedulePendingPaste()
{
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_pickGeneration;
    }
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_SCHEDULE"), {{QStringLiteral("gen"), QString::number(generation)},
                                                                      {QStringLiteral("delay"), QStringLiteral("0.00")}});
    return generation;
}

quint64 PasteLine::pendingPasteMark() const
{
    std::lock_guard lock(m_mutex);
    return m_pickGeneration;
}

void PasteLine::cancelPendingPaste(quint64 scheduledAfter)
{
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        // Only the newest pick can still paste: none newer than the mark,
        // nothing to cancel.
        if (scheduledAfter != 0 && m_pickGeneration <= scheduledAfter)
            return;
        generation = ++m_pickGeneration;
    }
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_CANCEL"), {{QStringLiteral("gen"), QString::number(generation)}});
}

void PasteLine::setForeignText(const std::optional<QString>& text)
{
    std::lock_guard lock(m_mutex);
    m_foreignText = text;
}

void PasteLine::setPressUndecided(std::function<bool()> undecided)
{
    std::lock_guard lock(m_mutex);
    m_services.pressUndecided = std::move(undecided);
}

bool PasteLine::waitsForPress()
{
    bool undecided;
    {
        // Called under the lock, so whoever replaces it waits for the call.
        std::lock_guard lock(m_mutex);
        undecided = m_services.pressUndecided && m_services.pressUndecided();
    }
    if (!undecided)
        return false;
    if (m_pressWaited < m_services.timings.pressWait) {
        m_pressWaited += m_services.timings.focusPoll;
        return true;
    }
    // The step's wait is spent: it goes, and waits for no press again.
    if (!m_pressLate)
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_PRESS_LATE"));
    m_pressLate = true;
    return false;
}

// Each step (a key, a paste) has its own wait for presses.
void PasteLine::startStepWaits()
{
    m_pressWaited = std::chrono::milliseconds(0);
    m_pressLate = false;
    m_unreadWaited = std::chrono::milliseconds(0);
    m_keyFocusWaited = std::chrono::milliseconds(0);
}

bool PasteLine::isBusy() const
{
    std::lock_guard lock(m_mutex);
    return !m_entries.empty() || m_step != Step::idle || !m_handOverDue.empty();
}

void PasteLine::wake()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_woken)
            return;
        m_woken = true;
    }
    m_services.post([this] { run(); });
}

// The line's thread: types the keys at the front, starts the paste behind
// them, and once nothing is left lets the keyboard go.
void PasteLine::run()
{
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(m_mutex);
            m_woken = false;
            if (m_step != Step::idle)
                return;
            if (m_entries.empty()) {
                m_keysFollow = 0;
                break;
            }
            // What came after the keys a window of ours still hands on
            // waits for them.
            if (waitsForHandOver(&m_entries.front()))
                return;
            entry = std::move(m_entries.front());
            m_entries.pop_front();
            if (entry.paste)
                m_step = Step::focus; // taken: busy from here on
        }
        if (!entry.paste) {
            if (!entry.keyStarted) {
                entry.keyStarted = true;
                startStepWaits();
            }
            if (waitsForPress() || waitsForPasteWindow() || !typeKey(entry.key)) {
                {
                    std::lock_guard lock(m_mutex);
                    m_entries.push_front(std::move(entry));
                    m_step = Step::press;
                }
                after(m_services.timings.focusPoll, [this] {
                    {
                        std::lock_guard lock(m_mutex);
                        m_step = Step::idle;
                    }
                    run();
                });
                return;
            }
            continue;
        }
        m_current = std::move(entry.paste);
        begin(*m_current);
        return;
    }
    letGoOfHolds();
}

void PasteLine::letGoOfHolds()
{
    std::vector<quint64> holds;
    {
        std::lock_guard lock(m_mutex);
        if (!m_entries.empty() || m_step != Step::idle || waitsForHandOver(nullptr))
            return;
        holds.swap(m_holds);
    }
    for (const quint64 hold : holds)
        m_services.keyboard->letGoOfKeys(hold);
}

// A key typed after a paste goes where the paste went: a window the
// manager gave the keyboard meanwhile (one of ours shown, then passed on)
// would take it. It waits for that window a while, then goes where the
// keys go.
bool PasteLine::waitsForPasteWindow()
{
    if (m_keysFollow == 0 || m_keyFocusWaited >= m_services.timings.focusWait)
        return false;
    const std::optional<GlobalKeyboard::FocusedWindow> focused = m_services.keyboard->focusedWindow();
    if (!focused || focused->window == m_keysFollow)
        return false;
    m_keyFocusWaited += m_services.timings.focusPoll;
    return true;
}

// False when a press on its way is to be read first: the key waits a poll.
bool PasteLine::typeKey(const KeyChord& key)
{
    return strokeBehindPresses(key) != GlobalKeyboard::StrokeOutcome::pressUnread;
}

// Typed now, the stroke would end a key press the keyboard's handler has
// not read yet (it may be a Ctrl+V not yet told apart as a tap or a hold):
// it is read first, for pressWait at most.
GlobalKeyboard::StrokeOutcome PasteLine::strokeBehindPresses(const KeyChord& chord)
{
    if (m_unreadWaited >= m_services.timings.pressWait) {
        return m_services.keyboard->postStroke(chord) ? GlobalKeyboard::StrokeOutcome::typed
                                                      : GlobalKeyboard::StrokeOutcome::failed;
    }
    const GlobalKeyboard::StrokeOutcome outcome = m_services.keyboard->postStrokeBehindPresses(chord);
    if (outcome == GlobalKeyboard::StrokeOutcome::pressUnread)
        m_unreadWaited += m_services.timings.focusPoll;
    return outcome;
}

void PasteLine::after(std::chrono::milliseconds delay, std::function<void()> fire)
{
    const quint64 step = m_stepSeq;
    m_services.startTimer(delay, [this, step, fire = std::move(fire)] {
        if (step == m_stepSeq)
            fire();
    });
}

void PasteLine::begin(PasteRequest& request)
{
    ++m_stepSeq;
    startStepWaits();
    m_awaited.clear();
    m_lent = 0;
    m_asked = false;
    m_delivered = false;
    if (request.keysHeld) {
        std::lock_guard lock(m_mutex);
        m_holds.push_back(request.keysHeld);
    }
    switch (request.target.kind) {
    case PasteDestination::Kind::nowhere: {
        QString notice = request.target.notice;
        QString reason = QStringLiteral("nowhere");
        if (request.target.keepsItem) {
            // Not there after all: the notice would say it is.
            if (const std::optional<Refusal> refused = putOnClipboard()) {
                reason = refused->reason;
                notice = refused->notice;
            }
        }
        withhold(reason, notice);
        return;
    }
    case PasteDestination::Kind::gate:
        {
            std::lock_guard lock(m_mutex);
            m_step = Step::gate;
        }
        after(m_services.timings.mainThreadLimit, [this] { finish(false); });
        onGateOpened(); // it may have opened before its turn
        return;
    case PasteDestination::Kind::ownField:
    case PasteDestination::Kind::program:
        break;
    }
    awaitFocus(std::chrono::milliseconds(0));
}

void PasteLine::onGateOpened()
{
    quint64 window;
    {
        std::lock_guard lock(m_mutex);
        // Opened before the gate's turn: its turn finds it open.
        if (m_step != Step::gate || !m_gateOpened)
            return;
        m_gateOpened = false;
        window = m_gateWindow;
    }
    ++m_stepSeq; // the gate's own time limit is over
    awaitGateWindow(window, std::chrono::milliseconds(0));
}

// The keys behind the gate go to the picker: typed before the window
// manager has given it the keyboard, they would land in the window left.
void PasteLine::awaitGateWindow(quint64 window, std::chrono::milliseconds waited)
{
    const std::optional<GlobalKeyboard::FocusedWindow> focused = m_services.keyboard->focusedWindow();
    if (window == 0 || !focused || focused->window == window || waited >= m_services.timings.focusWait) {
        finish(window != 0);
        return;
    }
    const std::chrono::milliseconds poll = m_services.timings.focusPoll;
    after(poll, [this, window, waited, poll] { awaitGateWindow(window, waited + poll); });
}

// A program's window must hold the keyboard before the stroke, or the
// stroke would land in whatever window has it. A window of ours going away
// hands the keyboard back on the main thread meanwhile.
void PasteLine::awaitFocus(std::chrono::milliseconds waited)
{
    const PasteRequest& request = *m_current;
    if (request.target.kind == PasteDestination::Kind::ownField) {
        typeStroke();
        return;
    }
    // Typed now, the stroke would end a Ctrl+V the user is pressing, which
    // would then be neither a tap nor a hold: it waits to be read first.
    if (waitsForPress()) {
        const std::chrono::milliseconds poll = m_services.timings.focusPoll;
        after(poll, [this, waited] { awaitFocus(waited); });
        return;
    }
    const std::optional<GlobalKeyboard::FocusedWindow> focused = m_services.keyboard->focusedWindow();
    // A paste aimed where the keys go waits only for some window to take
    // them (the keyboard may be between two windows).
    const bool taken = !focused
                       || (request.target.window == 0 ? focused->window != 0 : focused->window == request.target.window);
    if (taken) {
        typeStroke();
        return;
    }
    if (waited >= m_services.timings.focusWait) {
        // Which window waited for, and which had the keyboard instead.
        DiagnosticLogger::shared().log(
            QStringLiteral("PASTE_FOCUS_MISSED"),
            {{QStringLiteral("aimed"), QString::number(request.target.window, 16)},
             {QStringLiteral("focused"), QString::number(focused->window, 16)},
             {QStringLiteral("focusedClass"), focused->windowClass},
             {QStringLiteral("ours"), focused->pid == QCoreApplication::applicationPid() ? QStringLiteral("1")
                                                                                       : QStringLiteral("0")}});
        // The notice says the item is on the clipboard: it is put there,
        // to be pasted by hand.
        if (const std::optional<Refusal> refused = putOnClipboard())
            withhold(refused->reason, refused->notice);
        else
            withhold(QStringLiteral("window-not-taken"), withheldNotice());
        return;
    }
    const std::chrono::milliseconds poll = m_services.timings.focusPoll;
    after(poll, [this, waited, poll] { awaitFocus(waited + poll); });
}

std::optional<QString> PasteLine::clipboardText() const
{
    if (const auto offer = m_services.server->current(ClipboardServer::Selection::clipboard))
        return PasteboardFormats::contentsFromPayload(offer->payload).text;
    std::lock_guard lock(m_mutex);
    return m_foreignText;
}

std::optional<PasteLine::Refusal> PasteLine::putOnClipboard()
{
    PasteRequest& request = *m_current;
    ClipboardServer& server = *m_services.server;
    std::optional<PasteboardPayload> payload;
    if (request.content) {
        PasteContent content = request.content();
        if (const QString* problem = std::get_if<QString>(&content))
            return Refusal{QStringLiteral("no-content"), *problem};
        payload = std::move(std::get<PasteboardPayload>(content));
    } else if (request.plainText) {
        // Without a text the paste is typed all the same.
        if (const std::optional<QString> text = clipboardText())
            payload = plainTextPayload(*text);
    }
    if (payload) {
        const quint64 offer = server.offer(ClipboardServer::Selection::clipboard, *payload);
        if (offer == 0)
            return Refusal{QStringLiteral("clipboard-unavailable"),
                           QStringLiteral("Couldn't paste \u2014 the clipboard can't be written")};
        m_awaited.insert(offer);
    } else if (const auto offer = server.current(ClipboardServer::Selection::clipboard)) {
        m_awaited.insert(offer->id); // what we put there before is pasted
    }
    return std::nullopt;
}

void PasteLine::typeStroke()
{
    PasteRequest& request = *m_current;
    ClipboardServer& server = *m_services.server;

    // What goes on the clipboard first.
    if (const std::optional<Refusal> refused = putOnClipboard()) {
        withhold(refused->reason, refused->notice);
        return;
    }

    // A pick superseded before its turn leaves its item on the clipboard,
    // and the paste that superseded it types the stroke.
    bool superseded;
    {
        std::lock_guard lock(m_mutex);
        superseded = request.kind == PasteRequest::Kind::pick && request.generation != m_pickGeneration;
    }
    if (superseded) {
        DiagnosticLogger::shared().log(QStringLiteral("PASTE_SKIP"),
                                       {{QStringLiteral("gen"), QString::number(request.generation)},
                                        {QStringLiteral("reason"), QStringLiteral("superseded")}});
        finish(false);
        return;
    }

    if (request.target.kind == PasteDestination::Kind::ownField) {
        DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"),
                                       {{QStringLiteral("route"), SyntheticPaste::routeName(SyntheticPaste::Route::WindowField)},
                                        {QStringLiteral("kind"), kindName(request.kind)}});
        m_step = Step::field;
        const quint64 step = m_stepSeq;
        QPointer<QWidget> field = request.target.field;
        // Our own clipboard's text goes in as it is; another program's is
        // read by the field.
        std::optional<QString> text;
        if (const auto offer = server.current(ClipboardServer::Selection::clipboard))
            text = PasteboardFormats::contentsFromPayload(offer->payload).text;
        m_services.onMain([this, field, text, step] {
            if (m_services.pasteIntoField)
                m_services.pasteIntoField(field, text);
            // Keys typed on after it reach the field after this paste.
            m_services.post([this, step] {
                if (step == m_stepSeq && m_step == Step::field)
                    landed();
            });
        });
        after(m_services.timings.mainThreadLimit, [this] { finish(false); });
        return;
    }

    // A tap types the user's own Ctrl+V; our pastes the key the window's
    // program pastes the clipboard with.
    const PasteStroke stroke = request.kind == PasteRequest::Kind::tap
                                 ? PasteStroke::CtrlV
                                 : SyntheticPaste::strokeForWindowClass(request.target.windowClass);
    LogDetails details{{QStringLiteral("route"), SyntheticPaste::routeName(SyntheticPaste::Route::External)},
                       {QStringLiteral("kind"), kindName(request.kind)},
                       {QStringLiteral("stroke"), SyntheticPaste::strokeName(stroke)}};
    if (stroke == PasteStroke::ShiftInsert) {
        // Shift+Insert pastes PRIMARY: the clipboard's text is lent there
        // for this paste, or an older selection would be pasted instead.
        const std::optional<QString> text = clipboardText();
        if (!text || text->isEmpty()) {
            const std::optional<ClipboardServer::Offer> offer = server.current(ClipboardServer::Selection::clipboard);
            details.insert(QStringLiteral("reason"), QStringLiteral("no-text"));
            details.insert(QStringLiteral("typed"), QStringLiteral("no"));
            DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), details);
            const QString notice = textOnlyNotice(offer ? offer->payload : PasteboardPayload(), request.target.name);
            if (m_services.showProblem)
                m_services.onMain([this, notice] { m_services.showProblem(notice); });
            finish(false);
            return;
        }
        m_lent = server.lendPrimary(*text);
        if (m_lent)
            m_awaited.insert(m_lent);
    }

    sendStroke(stroke, details);
}

// A press read since the window was found to have the keyboard, and read
// as neither a tap nor a hold yet, is waited for as well.
void PasteLine::sendStroke(PasteStroke stroke, LogDetails details)
{
    const auto tryAgain = [this, stroke, details] {
        after(m_services.timings.focusPoll, [this, stroke, details] { sendStroke(stroke, details); });
    };
    if (waitsForPress()) {
        tryAgain();
        return;
    }
    const GlobalKeyboard::StrokeOutcome outcome = strokeBehindPresses(chordFor(stroke));
    if (outcome == GlobalKeyboard::StrokeOutcome::pressUnread) {
        tryAgain();
        return;
    }
    const bool typed = outcome == GlobalKeyboard::StrokeOutcome::typed;
    details.insert(QStringLiteral("typed"), typed ? QStringLiteral("yes") : QStringLiteral("no"));
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"), details);
    if (!typed) {
        finish(false);
        return;
    }
    awaitLanding();
}

void PasteLine::awaitLanding()
{
    m_step = Step::landing;
    const Timings& t = m_services.timings;
    if (m_awaited.empty()) {
        // Another program's clipboard: its reads cannot be seen.
        after(t.foreignWait, [this] { landed(); });
        return;
    }
    after(t.readWait, [this] {
        if (m_asked)
            return;
        // The target reads nothing, or reads too late to be waited for.
        logUnread(QStringLiteral("never-asked"));
        landed();
    });
    after(t.deliveryLimit, [this] {
        logUnread(QStringLiteral("never-delivered"));
        landed();
    });
}

void PasteLine::onRequested(quint64 offer)
{
    if (m_step != Step::landing || !m_awaited.count(offer))
        return;
    m_asked = true;
    // Another type asked for after a content was sent: wait for it too.
    m_delivered = false;
}

void PasteLine::onDelivered(quint64 offer)
{
    if (m_step != Step::landing || !m_awaited.count(offer))
        return;
    m_asked = true;
    m_delivered = true;
    const quint64 step = m_stepSeq;
    m_services.startTimer(m_services.timings.settle, [this, step] {
        if (step == m_stepSeq && m_step == Step::landing && m_delivered)
            landed();
    });
}

void PasteLine::logUnread(const QString& how) const
{
    DiagnosticLogger::shared().log(QStringLiteral("PASTE_UNREAD"),
                                   {{QStringLiteral("kind"), kindName(m_current->kind)}, {QStringLiteral("how"), how}});
}

void PasteLine::landed()
{
    PasteRequest& request = *m_current;
    if (m_services.landedIn && request.target.kind == PasteDestination::Kind::program)
        m_services.onMain([this, window = request.target.window] { m_services.landedIn(window); });
    if (request.afterwards)
        if (const std::optional<PasteboardPayload> next = request.afterwards())
            m_services.server->offer(ClipboardServer::Selection::clipboard, *next);
    finish(true);
}

void PasteLine::withhold(const QString& reason, const QString& notice)
{
    DiagnosticLogger::shared().log(QStringLiteral("SYNTH_PASTE"),
                                   {{QStringLiteral("route"), SyntheticPaste::routeName(SyntheticPaste::Route::Withheld)},
                                    {QStringLiteral("kind"), kindName(m_current->kind)},
                                    {QStringLiteral("reason"), reason}});
    if (m_services.showProblem && !notice.isEmpty())
        m_services.onMain([this, notice] { m_services.showProblem(notice); });
    finish(false);
}

void PasteLine::finish(bool pasted)
{
    ++m_stepSeq; // the step's timers are void from here on
    // The user's own selection comes back however the paste ended.
    if (const quint64 lent = std::exchange(m_lent, 0))
        m_services.server->giveBackPrimary(lent);
    if (m_current && m_current->ended)
        m_services.onMain([ended = std::move(m_current->ended), pasted] { ended(pasted); });
    // The keys typed after a paste into a program go where it went.
    const bool intoProgram = m_current && m_current->target.kind == PasteDestination::Kind::program;
    m_keysFollow = pasted && intoProgram ? m_current->target.window : 0;
    m_current.reset();
    m_awaited.clear();
    {
        std::lock_guard lock(m_mutex);
        m_step = Step::idle;
    }
    run();
}

} // namespace quorvane
