#pragma once

#include <atomic>

namespace quorvane {

// How far a backup's worker thread has come, in thousandths, for the window
// to show while it waits. Written by the worker, read by anyone.
class BackupProgress {
public:
    void set(int permille) { m_permille.store(permille < 0 ? 0 : permille > 1000 ? 1000 : permille); }
    // Within one step that spans [from, to] thousandths, `done` of `total`.
    void setWithin(int from, int to, double done, double total)
    {
        set(from + (total > 0 ? int((to - from) * (done / total)) : 0));
    }
    int permille() const { return m_permille.load(); }

    // Asks the worker to give up at its next look; a new job clears it.
    void requestStop() { m_stop.store(true); }
    void clearStop() { m_stop.store(false); }
    bool stopRequested() const { return m_stop.load(); }
    const std::atomic<bool>* stopFlag() const { return &m_stop; }

private:
    std::atomic<int> m_permille{0};
    std::atomic<bool> m_stop{false};
};

} // namespace quorvane
