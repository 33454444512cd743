#include "picker/PickerDialogOverlay.h"

#include "ui/GrowFadeEffect.h"
#include "ui/Motion.h"
#include "ui/TimingCurves.h"
#include "picker/LabelEditorDialog.h"
#include "picker/PickerViewModel.h"

#include <QPropertyAnimation>

namespace quorvane {

namespace {

// Brings `widget` in or out through an effect of its own: coming in it
// grows from 96 % as it fades in, leaving it fades. The animation is the
// widget's child, so it ends with it.
QPropertyAnimation* startFade(QWidget* widget, qreal from, qreal to, int ms, const QEasingCurve& curve)
{
    auto* effect = new GrowFadeEffect(widget);
    effect->setGrows(to > from);
    effect->setProgress(from);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "progress", widget);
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
    const int ms = Motion::duration(m_timings.fadeInMs);
    if (ms <= 0)
        return;
    QPropertyAnimation* in = startFade(dialog, 0.0, 1.0, ms, TimingCurves::easeOut());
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
    const int ms = Motion::duration(m_timings.fadeOutMs);
    if (ms <= 0) {
        delete leaving;
        hide();
        return;
    }
    QPropertyAnimation* out = startFade(leaving, 1.0, 0.0, ms, TimingCurves::easeIn());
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
