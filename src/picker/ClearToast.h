#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace quorvane {

// The short notice after a bulk clear of the history. With Undo it stays
// 10 s, the time the store keeps the cleared items; without, 2 s. A new
// notice replaces the text, the Undo offer and the time left.
class ClearToast : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int withUndoMs = 10000;
        int withoutUndoMs = 2000;
    };

    explicit ClearToast(QObject* parent = nullptr);
    void setTimings(const Timings& timings) { m_timings = timings; }

    // "Cleared 1 item", "Cleared 4 items", with Undo.
    void showClearUndoToast(int count);
    void showClearToast(const QString& message, bool showsUndo);
    // Undo was pressed: the notice goes at once.
    void hide();

    std::optional<QString> message() const { return m_message; }
    bool showsUndo() const { return m_showsUndo; }

    static QString clearedText(int count);

Q_SIGNALS:
    void changed();

private:
    Timings m_timings;
    std::optional<QString> m_message;
    bool m_showsUndo = true;
    QTimer m_hideTimer;
};

} // namespace quorvane
