#include "app/KeyboardMonitor.h"

#include "app/PasteQueue.h"
#include "app/QuickWipeShortcut.h"
#include "boards/BoardSession.h"
#include "store/DiagnosticLogger.h"

#include <QTimer>

#include <algorithm>

// The monitor's set-up and its grabs. The picker gesture's state is kept in
// KeyboardMonitorGesture.cpp, the routing of each key in
// KeyboardMonitorRouting.cpp, and the chords themselves in KeyboardChords.

namespace quorvane {

// Lets the keyboard thread reach the monitor only while it exists: the
// monitor clears it under the mutex, which waits for a key being handled.
struct KeyboardMonitor::HandlerGuard {
    std::mutex mutex;
    KeyboardMonitor* monitor = nullptr;
};

KeyboardMonitor::KeyboardMonitor(const Services& services, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_keyboard(*services.keyboard),
      m_line(*services.pasteLine)
{
    if (!m_services.clock)
        m_services.clock = [] { return std::chrono::steady_clock::now(); };
    if (!m_services.startTimer) {
        m_services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            QTimer::singleShot(delay, Qt::PreciseTimer, this, std::move(fire));
        };
    }
    connect(&m_keyboard, &GlobalKeyboard::grabsReestablished, this, &KeyboardMonitor::onGrabsReestablished,
            Qt::QueuedConnection);
    if (m_services.pasteQueue)
        connect(m_services.pasteQueue, &PasteQueue::activeChanged, this, &KeyboardMonitor::refreshGrabs);
    if (BoardSession* board = m_services.boardSession)
        connect(board, &BoardSession::activeChanged, this, &KeyboardMonitor::refreshGrabs);
    m_line.setPressUndecided([this] { return isPressUndecided(); });
}

KeyboardMonitor::~KeyboardMonitor()
{
    m_line.setPressUndecided({});
    stopMonitoring();
}

// ---------------------------------------------------------------------------
// Starting and stopping

bool KeyboardMonitor::startMonitoring()
{
    if (m_monitoring)
        return true;
    m_startFailure = StartFailure::None;
    m_startFailureMessage.clear();
    if (!m_keyboard.isAvailable()) {
        fail(StartFailure::KeyboardUnavailable, m_keyboard.unavailableReason());
        return false;
    }

    m_guard = std::make_shared<HandlerGuard>();
    m_guard->monitor = this;
    m_keyboard.setEventHandler([guard = m_guard](const KeyEvent& event) {
        std::lock_guard lock(guard->mutex);
        if (guard->monitor)
            guard->monitor->handle(event);
    });
    m_monitoring = true;
    m_grabbedChords.clear();
    m_holdingChords.clear();
    refreshGrabs();
    if (!m_monitoring)
        return false; // refreshGrabs() found Ctrl+V taken and stopped again

    DiagnosticLogger::shared().log(QStringLiteral("EVENT_TAP_ACTIVE"));
    logSecureInputStatus(m_keyboard);
    return true;
}

bool KeyboardMonitor::isGrabInPlace() const
{
    if (!m_monitoring)
        return false;
    const QList<GrabResult> grabs = m_keyboard.grabs();
    return std::any_of(grabs.cbegin(), grabs.cend(), [](const GrabResult& g) {
        return g.chord == KeyboardChords::ctrlV() && g.status == GrabStatus::Grabbed;
    });
}

void KeyboardMonitor::setQuickWipeWatched(bool watched)
{
    m_quickWipeWatched = watched;
    refreshGrabs();
}

void KeyboardMonitor::logSecureInputStatus(GlobalKeyboard& keyboard)
{
    if (keyboard.otherWindowHoldsKeyboardGrab().value_or(false))
        DiagnosticLogger::shared().log(QStringLiteral("SECURE_INPUT_ACTIVE"), {{QStringLiteral("active"), QStringLiteral("true")}});
}

void KeyboardMonitor::stopMonitoring()
{
    if (m_guard) {
        m_keyboard.setEventHandler(nullptr);
        std::lock_guard lock(m_guard->mutex);
        m_guard->monitor = nullptr;
    }
    m_guard.reset();
    if (m_monitoring || !m_grabbedChords.isEmpty())
        m_keyboard.setGrabs({});
    m_grabbedChords.clear();
    m_holdingChords.clear();
    m_monitoring = false;
}

void KeyboardMonitor::fail(StartFailure failure, const QString& message)
{
    m_startFailure = failure;
    m_startFailureMessage = message;
    if (failure == StartFailure::ShortcutTaken) {
        DiagnosticLogger::shared().log(QStringLiteral("SHORTCUT_TAKEN"),
                                       {{QStringLiteral("chord"), chordName(KeyboardChords::ctrlV())}});
        // Queued: the owner may well replace this monitor in its answer.
        onMain([this, message] {
            if (onShortcutTaken)
                onShortcutTaken(message);
        });
    } else {
        DiagnosticLogger::shared().logError(QStringLiteral("Failed to grab Ctrl+V — keyboard monitor not started"),
                                            message);
    }
}

// ---------------------------------------------------------------------------
// Grabs: only what the routing needs at the moment

QList<KeyChord> KeyboardMonitor::wantedChords() const
{
    QList<KeyChord> chords = {KeyboardChords::ctrlV(), KeyboardChords::ctrlShiftV()};
    if (isPickerMarkedVisible() || queueActive())
        chords.append(KeyboardChords::escape());
    if (boardActive())
        chords.append(KeyboardChords::boardChords());
    if (m_quickWipeWatched)
        chords.append(QuickWipeShortcut::chord());
    return chords;
}

void KeyboardMonitor::requestGrabRefresh()
{
    onMain([this] { refreshGrabs(); });
}

// The chords whose press may ask for a paste of ours, or for the picker:
// what is typed right after them waits for it. A plain tap of Ctrl+V is
// one: the window must get its paste before the keys typed after it.
QList<KeyChord> KeyboardMonitor::holdingChords() const
{
    QList<KeyChord> chords = {KeyboardChords::ctrlV(), KeyboardChords::ctrlShiftV()};
    if (boardActive())
        chords.append(KeyboardChords::boardChords());
    return chords;
}

void KeyboardMonitor::refreshGrabs()
{
    if (!m_monitoring)
        return;
    const QList<KeyChord> wanted = wantedChords();
    const QList<KeyChord> holding = holdingChords();
    if (wanted == m_grabbedChords && holding == m_holdingChords)
        return;
    m_grabbedChords = wanted;
    m_holdingChords = holding;
    reportGrabs(m_keyboard.setGrabs(wanted, holding));
}

void KeyboardMonitor::reportGrabs(const QList<GrabResult>& results)
{
    QStringList taken;
    for (const GrabResult& result : results) {
        if (result.chord == KeyboardChords::ctrlV() && result.status != GrabStatus::Grabbed) {
            stopMonitoring();
            if (result.status == GrabStatus::TakenByAnotherProgram)
                fail(StartFailure::ShortcutTaken, KeyboardChords::shortcutTakenMessage(KeyboardChords::ctrlV()));
            else
                fail(StartFailure::KeyboardUnavailable,
                     QStringLiteral("The keyboard layout has no V key that Ctrl+V could be grabbed on."));
            return;
        }
        if (result.status == GrabStatus::TakenByAnotherProgram)
            taken.append(chordName(result.chord));
    }
    // Plain-text paste or board keys held by another program: the gesture
    // still works, so this is only recorded.
    if (!taken.isEmpty())
        DiagnosticLogger::shared().log(QStringLiteral("SHORTCUT_TAKEN"),
                                       {{QStringLiteral("chord"), taken.join(QStringLiteral(", "))}});
}

void KeyboardMonitor::onGrabsReestablished(const QList<GrabResult>& results)
{
    if (!m_monitoring)
        return;
    reportGrabs(results);
    if (!m_monitoring) {
        resetPickerState();
        if (m_startFailure == StartFailure::KeyboardUnavailable)
            call(onAccessibilityRevoked);
    }
}

bool KeyboardMonitor::queueActive() const
{
    return m_services.pasteQueue && m_services.pasteQueue->isActiveThreadSafe();
}

bool KeyboardMonitor::boardActive() const
{
    return m_services.boardSession && m_services.boardSession->isActiveThreadSafe();
}

} // namespace quorvane
