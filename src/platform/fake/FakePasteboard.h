#pragma once

#include "platform/Pasteboard.h"
#include "platform/fake/FakeClipboardServer.h"

#include <functional>
#include <optional>
#include <utility>

namespace quorvane {

// An in-memory clipboard for logic tests. Another program's copy is
// simulated with simulateCopy(); writes are recorded, and served by an
// in-memory clipboard server as the real ones are.
class FakePasteboard : public Pasteboard {
    Q_OBJECT
public:
    explicit FakePasteboard(QObject* parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    PasteboardContents contents() const override { return m_contents; }
    // A copy another program made (simulateCopy), while it holds the clipboard.
    std::optional<PasteboardContents> currentContents() const override;
    qint64 write(const PasteboardPayload& payload) override;
    void setReadMarkedContents(bool read) override { m_readMarked = read; }
    bool isAvailable() const override { return m_available; }
    bool reportsEveryChange() const override { return m_reportsEveryChange; }
    FakeClipboardServer* server() override { return &m_server; }

    // Another program copied `contents`: the count rises and changed() is
    // emitted. Like the real clipboard, a change the read gate turns away
    // keeps its origin only, and a marked change its types only while
    // marked contents are not read.
    void simulateCopy(const PasteboardContents& contents);
    // The owner exited without anyone keeping its contents.
    void simulateCleared();

    std::optional<PasteboardPayload> lastWritten() const { return m_lastWritten; }
    int writeCount() const { return m_writeCount; }
    bool readsMarkedContents() const { return m_readMarked; }
    void setAvailable(bool available) { m_available = available; }
    // A backend that may miss changes: whoever watches it has to poll.
    void setReportsEveryChange(bool reports) { m_reportsEveryChange = reports; }
    // Another program copied, but the backend did not notice it happen:
    // only a look at changeCount() finds the change.
    void simulateUnreportedCopy(const PasteboardContents& contents);

private:
    FakeClipboardServer m_server;
    qint64 m_changeCount = 0;
    PasteboardContents m_contents;
    std::optional<PasteboardPayload> m_lastWritten;
    int m_writeCount = 0;
    bool m_readMarked = true;
    bool m_available = true;
    bool m_reportsEveryChange = true;
};

} // namespace quorvane
