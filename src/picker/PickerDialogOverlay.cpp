#include "picker/PickerDialogOverlay.h"

#include "picker/LabelEditorDialog.h"
#include "picker/PickerViewModel.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace quorvane {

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
    dialog->setGeometry(rect());
    setGeometry(parentWidget() ? parentWidget()->rect() : geometry());
    show();
    raise();
    dialog->show();
    if (m_timings.fadeInMs <= 0)
        return;
    auto* fade = new QGraphicsOpacityEffect(dialog);
    dialog->setGraphicsEffect(fade);
    auto* in = new QPropertyAnimation(fade, "opacity", dialog);
    in->setDuration(m_timings.fadeInMs);
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    in->setEasingCurve(QEasingCurve::OutCubic);
    // The effect goes when the fade ends: the card's own shadow is drawn
    // through it otherwise, at every repaint of the field.
    connect(in, &QPropertyAnimation::finished, dialog, [dialog] { dialog->setGraphicsEffect(nullptr); });
    in->start(QAbstractAnimation::DeleteWhenStopped);
}

void PickerDialogOverlay::dismissShown()
{
    QWidget* leaving = m_dialog;
    m_dialog = nullptr;
    m_shownToken = -1;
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
    auto* fade = new QGraphicsOpacityEffect(leaving);
    leaving->setGraphicsEffect(fade);
    auto* out = new QPropertyAnimation(fade, "opacity", leaving);
    out->setDuration(m_timings.fadeOutMs);
    out->setStartValue(1.0);
    out->setEndValue(0.0);
    out->setEasingCurve(QEasingCurve::InCubic);
    connect(out, &QPropertyAnimation::finished, this, [this, leaving] {
        leaving->deleteLater();
        if (!m_dialog)
            hide();
    });
    out->start(QAbstractAnimation::DeleteWhenStopped);
}

void PickerDialogOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

} // namespace quorvane
