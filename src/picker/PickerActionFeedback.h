#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <optional>

namespace quorvane {

class ClipboardManager;
class PickerListState;
class PickerNavState;

// What the picker shows about work done on its items: the spinner of a
// tool at work, the outline of an action's result, an action's error and
// the header's "Saved" mark. Each shows for a moment of its own.
class PickerActionFeedback : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int snippetSavedFlashMs = 1500;
        int actionHighlightMs = 2000;
        int actionErrorMs = 2500;
    };

    PickerActionFeedback(ClipboardManager& manager, PickerNavState& navState, PickerListState& list,
                         QObject* parent = nullptr);

    void setTimings(const Timings& timings) { m_timings = timings; }

    // --- Tools at work ---
    void setProcessing(const QUuid& itemId, const std::optional<QString>& label);
    void processingDone(const QUuid& itemId);
    std::optional<QUuid> processingItemId() const { return m_processingId; }
    QString processingLabel() const { return m_processingLabel; }

    // --- Results of actions ---
    void confirmAction(const QUuid& itemId);
    void showActionError(const QString& message);
    std::optional<QUuid> actionHighlightId() const { return m_actionHighlightId; }
    void setActionHighlightId(const std::optional<QUuid>& id);
    std::optional<QString> actionErrorMessage() const { return m_actionErrorMessage; }
    void setActionErrorMessage(const std::optional<QString>& message);
    std::optional<QUuid> ocrScrollTarget() const { return m_ocrScrollTarget; }
    void setOcrScrollTarget(const std::optional<QUuid>& id);
    bool snippetSavedFlash() const { return m_snippetSavedFlash; }
    void flashSnippetSaved();
    // A new showing: no outline, message, scroll target or flash is left
    // from the last one, and none of its timers runs on. The spinner stays:
    // a tool may still be at work.
    void startOver();

Q_SIGNALS:
    void rowsChanged();
    void actionHighlightChanged();
    void actionErrorMessageChanged();
    void ocrScrollTargetChanged();
    void snippetSavedFlashChanged(bool shown);

private:
    void setSnippetSavedFlash(bool shown);

    ClipboardManager& m_manager;
    PickerNavState& m_navState;
    PickerListState& m_list;
    Timings m_timings;
    std::optional<QUuid> m_processingId;
    QString m_processingLabel;
    std::optional<QUuid> m_actionHighlightId;
    std::optional<QString> m_actionErrorMessage;
    std::optional<QUuid> m_ocrScrollTarget;
    bool m_snippetSavedFlash = false;
    // Owned here, and so by the picker's model, which goes with its view:
    // the flash, outline or message of a picker that was rebuilt never
    // reaches the next one.
    QTimer m_snippetSavedTimer;
    QTimer m_actionHighlightTimer;
    QTimer m_actionErrorTimer;
};

} // namespace quorvane
