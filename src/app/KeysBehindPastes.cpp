#include "app/KeysBehindPastes.h"

#include <algorithm>

namespace quorvane {

KeysBehindPastes::KeysBehindPastes(std::function<void(quint64 keysHeld)> done, StartTimer startTimer, Limits limits)
    : m_done(std::move(done)), m_startTimer(std::move(startTimer)), m_limits(limits)
{
}

KeysBehindPastes::Landed KeysBehindPastes::pasteOnItsWay(quint64 keysHeld)
{
    const quint64 paste = ++m_lastPaste;
    m_entries.push_back({paste, keysHeld, false, {}});
    const std::weak_ptr<KeysBehindPastes*> self = m_self;
    m_startTimer(m_limits.landing, [self, paste] {
        if (const auto alive = self.lock())
            (*alive)->land(paste);
    });
    return [self, paste](bool typedIntoProgram) {
        const auto alive = self.lock();
        if (!alive)
            return;
        KeysBehindPastes* keys = *alive;
        if (!typedIntoProgram) {
            keys->land(paste);
            return;
        }
        // The program asks for the clipboard after the stroke; keys typed
        // on before it has the data could land ahead of the item.
        keys->m_awaitingRead.insert(paste);
        keys->m_startTimer(keys->m_limits.read, [self, paste] {
            if (const auto still = self.lock())
                (*still)->land(paste);
        });
    };
}

void KeysBehindPastes::typeOn(std::function<void()> type)
{
    m_entries.push_back({0, 0, false, std::move(type)});
    run();
}

void KeysBehindPastes::clipboardRead()
{
    const std::set<quint64> read = std::exchange(m_awaitingRead, {});
    for (const quint64 paste : read)
        land(paste);
}

void KeysBehindPastes::land(quint64 paste)
{
    m_awaitingRead.erase(paste);
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.paste == paste; });
    if (it == m_entries.end() || it->landed)
        return;
    it->landed = true;
    run();
}

void KeysBehindPastes::run()
{
    // A key typed on may end in a paste landing (a stroke of ours answered
    // at once): the loop already running takes it.
    if (m_running)
        return;
    m_running = true;
    std::vector<quint64> ended;
    while (!m_entries.empty()) {
        Entry& front = m_entries.front();
        if (front.paste != 0 && !front.landed)
            break;
        Entry entry = std::move(front);
        m_entries.pop_front();
        if (entry.paste != 0)
            ended.push_back(entry.keysHeld);
        else if (entry.type)
            entry.type();
    }
    m_running = false;
    // Let go of the holds only once the keys behind them are typed, so
    // that keys pressed meanwhile still queue up behind those.
    for (const quint64 keysHeld : ended)
        m_done(keysHeld);
}

} // namespace quorvane
