/*
 * Simulates a grabbed keyboard on a clock that the test moves by hand. A grabbed chord sets
 * m_holdingKey, and while that or an entry in m_holds lasts, other keys get through too. Key
 * events pass through one queue, which flush() empties into the handler one at a time. When a hold
 * is cut short, endedByStroke() queues releases for the keys still down. The shared state has no
 * lock, so calls belong on one thread.
 */
#include "platform/fake/FakeGlobalKeyboard.h"

#include <algorithm>
#include <iterator>

namespace quorvane {

QList<GrabResult> FakeGlobalKeyboard::setGrabs(const QList<KeyChord>& chords, const QList<KeyChord>& holdingKeys)
{
    ++m_setGrabsCalls;
    m_grabs.clear();
    m_holdingChords.clear();
    // A holding key that is not among the chords is left out, so m_holdingChords stays a subset of
    // them.
    for (const KeyChord& chord : holdingKeys)
        if (chords.contains(chord))
            m_holdingChords.append(chord);
    for (const KeyChord& chord : chords) {
        const GrabStatus status = !isAvailable() ? GrabStatus::Unavailable
                                                 : m_outcomes.value(chord.toCombined(), GrabStatus::Grabbed);
        m_grabs.append({chord, status});
    }
    return m_grabs;
}

void FakeGlobalKeyboard::changeLayout()
{
    QList<KeyChord> chords;
    for (const GrabResult& g : std::as_const(m_grabs))
        chords.append(g.chord);
    // setGrabs() counts itself; the count is put back so that setGrabsCalls() leaves layout
    // changes out.
    const int calls = m_setGrabsCalls;
    const QList<GrabResult> results = setGrabs(chords, m_holdingChords);
    m_setGrabsCalls = calls;
    Q_EMIT grabsReestablished(results);
}

bool FakeGlobalKeyboard::isGrabbed(const KeyChord& chord) const
{
    return std::any_of(m_grabs.cbegin(), m_grabs.cend(), [&](const GrabResult& g) {
        return g.chord == chord && g.status == GrabStatus::Grabbed;
    });
}

QList<KeyChord> FakeGlobalKeyboard::grabbedChords() const
{
    QList<KeyChord> out;
    for (const GrabResult& g : m_grabs)
        if (g.status == GrabStatus::Grabbed)
            out.append(g.chord);
    return out;
}

std::optional<bool> FakeGlobalKeyboard::otherWindowHoldsKeyboardGrab()
{
    if (!isAvailable())
        return std::nullopt;
    // Our own hold answers false before the value set by the test is looked at.
    if (isHoldingKeyboard())
        return false;
    return m_otherHoldsGrab;
}

KeyEvent FakeGlobalKeyboard::stamped(KeyEvent::Type type, const KeyChord& chord) const
{
    KeyEvent event;
    event.type = type;
    event.key = chord.key();
    event.modifiers = chord.keyboardModifiers();
    event.receivedAt = m_now;
    // The clock starts at one hour, so the first stamp is 3600000, and after advancing 500 ms it
    // is 3600500.
    event.serverTime = quint64(std::chrono::duration_cast<std::chrono::milliseconds>(m_now.time_since_epoch()).count());
    return event;
}

bool FakeGlobalKeyboard::press(const KeyChord& chord)
{
    if (!isAvailable())
        return false;
    if (!isHoldingKeyboard()) {
        if (!isGrabbed(chord))
            return false;
        m_holdingKey = chord.key();
        m_keysDown.clear();
    }
    KeyEvent event = stamped(KeyEvent::Type::Press, chord);
    // Looked up before the insert below; the other way round, a first press would count as a
    // repeat.
    event.isAutoRepeat = m_keysDown.contains(chord.key());
    m_keysDown.insert(chord.key());
    // A repeat begins no new hold, so keeping the chord down yields a single id.
    if (!event.isAutoRepeat && isGrabbed(chord) && m_holdingChords.contains(chord)) {
        event.keysHeld = ++m_lastHold;
        m_holds.emplace(event.keysHeld, m_now + keysHeldLimit);
    }
    deliver(std::move(event));
    return true;
}

bool FakeGlobalKeyboard::release(const KeyChord& chord)
{
    if (!isAvailable() || !isHoldingKeyboard())
        return false;
    m_keysDown.remove(chord.key());
    // With the chord's key up and no hold left, the other keys are forgotten, and their later
    // releases return false.
    if (chord.key() == m_holdingKey) {
        m_holdingKey = Qt::Key_unknown;
        if (m_holds.empty())
            m_keysDown.clear();
    }
    deliver(stamped(KeyEvent::Type::Release, chord));
    return true;
}

bool FakeGlobalKeyboard::postStroke(const KeyChord& chord)
{
    if (!isAvailable())
        return false;
    // Recorded, and the keys released, even when the test has strokes fail; only the result
    // differs.
    m_strokes.append(chord);
    if (m_strokeWatcher)
        m_strokeWatcher(chord);
    if (isHoldingKeyboard())
        endedByStroke();
    return m_strokesSucceed;
}

// The releases carry the modifiers of the last delivered event, since m_keysDown stores keys only.
// m_holds is not touched, so a hold outlasts a stroke.
void FakeGlobalKeyboard::endedByStroke()
{
    for (int key : std::as_const(m_keysDown)) {
        KeyEvent event = stamped(KeyEvent::Type::Release, KeyChord(m_lastModifiers, Qt::Key(key)));
        event.endedByStroke = true;
        event.serverTime = 0;
        m_queue.push_back(std::move(event));
    }
    m_holdingKey = Qt::Key_unknown;
    m_keysDown.clear();
    // Inside the handler they wait until it returns; outside it, the
    // keyboard thread would report them right away.
    flush();
}

void FakeGlobalKeyboard::setEventHandler(EventHandler handler)
{
    m_handler = std::move(handler);
    // With the handler gone, flush() discards the releases queued here.
    if (!m_handler && !m_holds.empty()) {
        m_holds.clear();
        endedByStroke();
    }
}

quint64 FakeGlobalKeyboard::holdKeys()
{
    if (!isAvailable())
        return 0;
    // Ids start at 1 and share their counter with press(), which leaves 0 to mean that no hold
    // began.
    m_holds.emplace(++m_lastHold, m_now + keysHeldLimit);
    return m_lastHold;
}

std::vector<quint64> FakeGlobalKeyboard::pressesBeforeHold(quint64 keysHeld, quint64 since)
{
    std::vector<quint64> presses;
    if (since == 0 || !m_holds.count(keysHeld))
        return presses;
    // Strictly later: presses at 100 and 200 with since 100 give only 200.
    std::copy_if(m_pressesBeforeHold.cbegin(), m_pressesBeforeHold.cend(), std::back_inserter(presses),
                 [since](quint64 time) { return time > since; });
    return presses;
}

void FakeGlobalKeyboard::letGoOfKeys(quint64 keysHeld)
{
    // While the chord that began it is down, its own grab goes on until its
    // key comes up.
    if (m_holds.erase(keysHeld) && m_holds.empty() && m_holdingKey == Qt::Key_unknown)
        endedByStroke();
}

void FakeGlobalKeyboard::advance(std::chrono::milliseconds by)
{
    m_now += by;
    // A hold is over at exactly its limit. If the chord's key is still down, its grab goes on
    // until release().
    if (std::erase_if(m_holds, [&](const auto& hold) { return hold.second <= m_now; }) && m_holds.empty()
        && m_holdingKey == Qt::Key_unknown)
        endedByStroke();
}

QList<quint64> FakeGlobalKeyboard::keysHeld() const
{
    QList<quint64> out;
    for (const auto& [id, until] : m_holds)
        out.append(id);
    return out;
}

void FakeGlobalKeyboard::deliver(KeyEvent event)
{
    m_lastModifiers = event.modifiers;
    m_queue.push_back(std::move(event));
    flush();
}

void FakeGlobalKeyboard::flush()
{
    // The handler is never re-entered: what it causes waits in the queue.
    if (m_delivering)
        return;
    m_delivering = true;
    // Events the handler causes are sent by this same loop, in order; without a handler they are
    // discarded.
    while (!m_queue.empty()) {
        KeyEvent next = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_handler)
            m_handler(next);
    }
    m_delivering = false;
}

} // namespace quorvane
