/*
 * Keeps one dialog value and shows it as a card centred on a layer that dims the parent. present()
 * stores the value, builds the card through makeCard() and fades the layer in. The card's signals
 * come back to the lambdas set there, which take the dialog away before they call a handler, so
 * that a handler finds the overlay free for the next dialog. m_dialog alone says whether a dialog
 * shows: it empties at once, while the card and the layer stay until finishHiding() ends the fade.
 * dismiss() removes a selection's unpacked folder, close() leaves it to the merge.
 */
#include "settings/BackupDialogOverlay.h"

#include "settings/BackupDialogs.h"
#include "ui/TransitionEffect.h"
#include "ui/Motion.h"
#include "ui/ScrolledAway.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPropertyAnimation>

namespace quorvane {

BackupDialogOverlay::BackupDialogOverlay(QWidget* parent)
    : QWidget(parent), m_shadow(14, QColor(0, 0, 0, 64), 20, QPoint(0, 6))
{
    setObjectName(QStringLiteral("backupDialogOverlay"));
    // While a dialog shows, the settings beneath are out of a screen
    // reader's reach, as of the pointer's.
    markAsCover(this);
    hide();
    auto* effect = new TransitionEffect(this);
    setGraphicsEffect(effect);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool BackupDialogOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // No layout holds the overlay, so it follows the parent's size by hand.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeCard();
    } else if (watched == m_card && event->type() == QEvent::LayoutRequest) {
        // A line came or went (the mismatch warning): the card fits anew.
        QMetaObject::invokeMethod(this, &BackupDialogOverlay::placeCard, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void BackupDialogOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    // The card's shadow: drawn here, since the card may not carry an effect
    // of its own inside the overlay's fade.
    if (m_card && m_card->isVisible())
        m_shadow.paint(painter, m_card->geometry());
}

void BackupDialogOverlay::placeCard()
{
    if (!m_card)
        return;
    // As tall as its content at its fixed width: wrapped texts decide.
    m_card->ensurePolished();
    // Activated first, so that the height is asked of the present content and not of sizes kept
    // from before a line came or went.
    QLayout* layout = m_card->layout();
    layout->activate();
    const int cardHeight = layout->hasHeightForWidth() ? layout->totalHeightForWidth(BackupDialogCard::width)
                                                   : layout->totalSizeHint().height();
    // In an overlay of 900 by 600, a card 200 high gets its corner at (260, 200).
    const QSize size(BackupDialogCard::width, cardHeight);
    m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    // The shadow is the overlay's own painting, so a moved card needs the overlay drawn again.
    update();
}

void BackupDialogOverlay::animate(qreal to, int ms)
{
    // The cast holds because the constructor sets this effect and nothing here replaces it.
    auto* effect = static_cast<TransitionEffect*>(graphicsEffect());
    // A fade stopped halfway does not emit finished(), so an interrupted fade-out hides nothing.
    if (m_animation)
        m_animation->stop();
    const int duration = Motion::duration(ms);
    effect->setGrows(to > effect->progress());
    // Without a duration the end value is set directly, and a fade-out hides the overlay within
    // this call.
    if (duration <= 0) {
        effect->setProgress(to);
        if (to == 0)
            finishHiding();
        return;
    }
    m_animation = new QPropertyAnimation(effect, "progress", this);
    m_animation->setDuration(duration);
    // Starts where the effect stands: a dialog closed at 0.4 of its fade-in goes from 0.4 to 0,
    // without a jump.
    m_animation->setStartValue(effect->progress());
    m_animation->setEndValue(to);
    m_animation->setEasingCurve(to > 0 ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    if (to == 0)
        connect(m_animation, &QPropertyAnimation::finished, this, &BackupDialogOverlay::finishHiding);
    m_animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void BackupDialogOverlay::finishHiding()
{
    // A dialog presented during the fade-out keeps the overlay and its new card.
    if (m_dialog)
        return;
    hide();
    // What was typed into the dialog goes with it.
    discardCard();
}

void BackupDialogOverlay::discardCard()
{
    if (!m_card)
        return;
    // A card on its way out is watched no more: while it is destroyed it is
    // no longer a card, and the filter would look at it as one.
    m_card->removeEventFilter(this);
    // Deleted later, since the call may come from a signal of this very card, whose code is still
    // running.
    m_card->deleteLater();
}

void BackupDialogOverlay::present(BackupDialog::Any dialog)
{
    ++m_token;
    const bool wasShown = m_dialog.has_value();
    discardCard();
    m_dialog = std::move(dialog);
    m_card = makeCard(*m_dialog);
    m_card->installEventFilter(this);
    // The token differs with each showing, so a new card never shares its name with an old one
    // still awaiting deletion.
    m_card->setObjectName(QStringLiteral("backupDialog-%1").arg(m_token));
    setGeometry(parentWidget() ? parentWidget()->rect() : geometry());
    show();
    raise();
    m_card->show();
    placeCard();
    // During a fade-out m_dialog is already empty, so a dialog presented then counts as newly
    // shown. One that replaces another skips the fade-in's start and the signal.
    if (!wasShown) {
        static_cast<TransitionEffect*>(graphicsEffect())->setProgress(0);
        animate(1, 150);
        Q_EMIT shownChanged(true);
    } else {
        animate(1, 0);
    }
    m_card->takeFocus();
}

void BackupDialogOverlay::dismiss()
{
    // Comes before close(), which destroys the payload that knows the folder.
    if (m_dialog)
        if (const auto* selection = std::get_if<BackupDialog::ImportSelection>(&*m_dialog))
            selection->payload.cleanup();
    close();
}

void BackupDialogOverlay::close()
{
    const bool wasShown = m_dialog.has_value();
    m_dialog.reset();
    if (!wasShown)
        return;
    // The card is still visible during the fade, but a second click must not trigger its action
    // again.
    if (m_card)
        m_card->setEnabled(false);
    animate(0, 100);
    Q_EMIT shownChanged(false);
}

BackupDialogCard* BackupDialogOverlay::makeCard(const BackupDialog::Any& dialog)
{
    BackupDialogCard* card = nullptr;
    if (std::holds_alternative<BackupDialog::ExportPassword>(dialog)) {
        auto* d = new ExportPasswordDialog(this);
        connect(d, &ExportPasswordDialog::exportRequested, this, [this](const QString& password) {
            dismiss();
            if (m_handlers.exportWithPassword)
                m_handlers.exportWithPassword(password);
        });
        card = d;
    } else if (const auto* ask = std::get_if<BackupDialog::ImportPassword>(&dialog)) {
        auto* d = new ImportPasswordDialog(ask->errorText, this);
        // Copied, because `ask` points into m_dialog, which dismiss() empties before the handler
        // runs.
        const QString source = ask->source;
        connect(d, &ImportPasswordDialog::unlockRequested, this, [this, source](const QString& password) {
            dismiss();
            if (m_handlers.unlock)
                m_handlers.unlock(source, password);
        });
        card = d;
    } else if (const auto* selection = std::get_if<BackupDialog::ImportSelection>(&dialog)) {
        const HistoryImportPayload& payload = selection->payload;
        auto* d = new ImportSelectionDialog(payload.itemCount(), payload.pins.size(), payload.boardCount(),
                                            payload.snippets.size(), this);
        connect(d, &ImportSelectionDialog::importRequested, this, [this](const BackupChoices& choices) {
            // The merge still needs the unpacked folder: no clean-up here.
            const auto* current = m_dialog ? std::get_if<BackupDialog::ImportSelection>(&*m_dialog) : nullptr;
            if (!current)
                return;
            // A copy again: close() destroys the value `current` points to.
            const HistoryImportPayload payload = current->payload;
            close();
            // Whoever takes the payload takes the folder too; with no handler it is removed here.
            if (m_handlers.import)
                m_handlers.import(payload, choices);
            else
                payload.cleanup();
        });
        card = d;
    } else {
        const auto& summary = std::get<BackupDialog::Summary>(dialog);
        card = new BackupSummaryDialog(summary.title, summary.lines, summary.isError, this);
    }
    connect(card, &BackupDialogCard::cancelled, this, &BackupDialogOverlay::dismiss);
    return card;
}

} // namespace quorvane
