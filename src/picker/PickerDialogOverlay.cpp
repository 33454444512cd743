#include "picker/PickerDialogOverlay.h"

#include "picker/LabelEditorDialog.h"
#include "picker/PickerViewModel.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace quorvane {

namespace {

// Fades `widget` through an opacity effect of its own; the animation is
// the widget's child, so it ends with it.
QPropertyAnimation* startFade(QWidget* widget, qreal from, qreal to, int ms, QEasingCurve::Type curve)
{
    auto* effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(ms);
    fade->setStartValue(from);
    fade->setEndValue(to);
    fade->setEasingCurve(curve);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return fade;
}

} // namespace

PickerDialogOverlay::PickerDialogOverlay(PickerViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    hide();
    connect(&m_model.dialogs(), &PickerDialogLayers::changed, this, &PickerDialogOverlay::sync);
    sync();
}

void PickerDialogOverlay::sync()
{
    const PickerDialogLayers& layers = m_model.dialogs();
    const bool labelWanted = layers.isEditorOpen(PickerDialogLayers::Editor::label) && m_model.labelEditing();
    if (!labelWanted) {
        dismissShown();
        return;
    }
    if (m_dialog && m_shownToken == layers.editorOpenToken())
        return;
    const PickerViewModel::LabelEditing& editing = *m_model.labelEditing();
    auto* editor = new LabelEditorDialog(editing.initialText, editing.initialColor, this);
    connect(editor, &LabelEditorDialog::saved, &m_model, &PickerViewModel::saveLabel);
    connect(editor, &LabelEditorDialog::cancelled, &m_model, &PickerViewModel::closeLabelEditor);
    m_shownToken = layers.editorOpenToken();
    present(editor);
}

void PickerDialogOverlay::present(QWidget* dialog)
{
    dismissShown();
    m_dialog = dialog;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    dialog->setGeometry(rect());
    setGeometry(parentWidget() ? parentWidget()->rect() : geometry());
    show();
    raise();
    dialog->show();
    if (m_timings.fadeInMs <= 0)
        return;
    QPropertyAnimation* in = startFade(dialog, 0.0, 1.0, m_timings.fadeInMs, QEasingCurve::OutCubic);
    // The effect goes when the fade ends: the card's own shadow is drawn
    // through it otherwise, at every repaint of the field.
    connect(in, &QPropertyAnimation::finished, dialog, [dialog] { dialog->setGraphicsEffect(nullptr); });
}

void PickerDialogOverlay::dismissShown()
{
    QWidget* leaving = m_dialog;
    m_dialog = nullptr;
    m_shownToken = -1;
    // Clicks reach the picker again at once, not only when the fade ends.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (!leaving) {
        hide();
        return;
    }
    // The leaving editor no longer takes input; it only fades.
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->clearFocus();
    leaving->setEnabled(false);
    if (m_timings.fadeOutMs <= 0) {
        delete leaving;
        hide();
        return;
    }
    QPropertyAnimation* out = startFade(leaving, 1.0, 0.0, m_timings.fadeOutMs, QEasingCurve::InCubic);
    connect(out, &QPropertyAnimation::finished, this, [this, leaving] {
        leaving->deleteLater();
        if (!m_dialog)
            hide();
    });
}

void PickerDialogOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

} // namespace quorvane
