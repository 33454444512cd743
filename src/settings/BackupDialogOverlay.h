#pragma once

#include "settings/BackupDialogs.h"
#include "settings/backup/BackupSummary.h"
#include "settings/backup/HistoryImport.h"
#include "ui/PanelShadow.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

class QPropertyAnimation;

namespace quorvane {

// The backup dialog shown over the settings window, if any.
namespace BackupDialog {
struct ExportPassword {};
struct ImportPassword {
    QString source;
    std::optional<QString> errorText;
};
struct ImportSelection {
    HistoryImportPayload payload;
};
struct Summary {
    QString title;
    QStringList lines;
    bool isError = false;
};
using Any = std::variant<ExportPassword, ImportPassword, ImportSelection, Summary>;
} // namespace BackupDialog

// Dims the whole settings window and shows one backup dialog in its middle.
// Cancel, Done and Escape take the dialog away; the primary actions go to
// the handlers. A selection taken away by anything but its Import loses
// the backup's unpacked folder.
class BackupDialogOverlay : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(const QString& password)> exportWithPassword;
        std::function<void(const QString& source, const QString& password)> unlock;
        std::function<void(const HistoryImportPayload& payload, const BackupChoices& choices)> import;
    };

    explicit BackupDialogOverlay(QWidget* parent);
    void setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

    // Shows `dialog` afresh, in place of any other.
    void present(BackupDialog::Any dialog);
    // Takes the dialog away; a selection's unpacked folder goes with it.
    void dismiss();

    bool isShowingDialog() const { return m_dialog.has_value(); }
    const std::optional<BackupDialog::Any>& dialog() const { return m_dialog; }
    BackupDialogCard* card() const { return m_card; }
    int token() const { return m_token; }

Q_SIGNALS:
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BackupDialogCard* makeCard(const BackupDialog::Any& dialog);
    void placeCard();
    // Deletes the card once control returns to the event loop.
    void discardCard();
    // Takes the dialog away without the selection's clean-up.
    void close();
    void animate(qreal to, int ms);
    void finishHiding();

    Handlers m_handlers;
    std::optional<BackupDialog::Any> m_dialog;
    QPointer<BackupDialogCard> m_card;
    QPointer<QPropertyAnimation> m_animation;
    int m_token = 0;
    PanelShadow m_shadow;
};

} // namespace quorvane
