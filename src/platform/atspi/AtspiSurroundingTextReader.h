#pragma once

#include "platform/SurroundingTextReader.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <optional>

namespace quorvane {

// The text around a selection, read over AT-SPI2: the accessibility bus
// that the desktop's bus launcher (org.a11y.Bus on the session bus) hands
// out, spoken to directly through its D-Bus protocol so that every request
// is bounded in time and may come from a worker thread.
//
// The application is found among those registered on the bus by its
// process id; in its active window the focused element is read as a text
// field with a selection, else searched for the copied text, else the
// window's elements are walked for a selection or the copied text.
// Password fields are never read.
class AtspiSurroundingTextReader : public SurroundingTextReader {
public:
    // The user's session bus.
    AtspiSurroundingTextReader();
    explicit AtspiSurroundingTextReader(const QDBusConnection& sessionBus);
    ~AtspiSurroundingTextReader() override;

    bool isAvailable() override;
    SurroundingText read(qint64 pid, const std::optional<QString>& selectedText, int beforeLength,
                         int afterLength) override;

    static constexpr int requestTimeoutMs = 250;   // each request to another process
    static constexpr int treeWalkMs = 1500;        // the whole search
    static constexpr int siblingMs = 500;          // widening with neighbouring elements
    static constexpr int maxElements = 600;
    static constexpr int maxDepth = 14;
    static constexpr int searchTextLength = 80;
    static constexpr int wholeTextLimit = 10000;   // characters read of one element

private:
    // The accessibility bus, connected on first use on the reading thread.
    std::optional<QDBusConnection> accessibilityBus(QString* error);

    QDBusConnection m_sessionBus;
    QString m_connectionName;
    QHash<QString, qint64> m_pidsByService; // unique names are never reused
};

} // namespace quorvane
