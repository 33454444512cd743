#include "picker/PickerDialogOverlay.h"

#include "ui/ScrolledAway.h"
#include "ui/TransitionEffect.h"
#include "ui/Motion.h"
#include "ui/TimingCurves.h"
#include "picker/ClearAllConfirmation.h"
#include "picker/ContentEditorDialog.h"
#include "picker/LabelEditorDialog.h"
#include "picker/PickerViewModel.h"
#include "picker/SnippetEditorDialog.h"
#include "store/ClipboardManager.h"

#include <QPropertyAnimation>

namespace quorvane {

namespace {

using Editor = PickerDialogLayers::Editor;

constexpr PickerDialogOverlay::Layer kOrder[] = {
    PickerDialogOverlay::Layer::saveSnippet, PickerDialogOverlay::Layer::snippet,
    PickerDialogOverlay::Layer::label,       PickerDialogOverlay::Layer::content,
    PickerDialogOverlay::Layer::clearAllConfirmation,
};

// Brings `widget` in or out through an effect of its own: coming in it
// grows from 96 % as it fades in, leaving it fades. The animation is the
// widget's child, so it ends with it.
QPropertyAnimation* startFade(QWidget* widget, qreal from, qreal to, int ms, const QEasingCurve& curve)
{
    auto* effect = new TransitionEffect(widget);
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_model.dialogs(), &PickerDialogLayers::changed, this, &PickerDialogOverlay::sync);
    sync();
}

QWidget* PickerDialogOverlay::dialog() const
{
    for (auto it = std::rbegin(kOrder); it != std::rend(kOrder); ++it)
        if (QWidget* shown = layer(*it))
            return shown;
    return nullptr;
}

std::optional<int> PickerDialogOverlay::wantedIdentity(Layer layer) const
{
    const PickerDialogLayers& layers = m_model.dialogs();
    auto editor = [&](Editor e, bool hasValues) -> std::optional<int> {
        if (!layers.isEditorOpen(e) || !hasValues)
            return std::nullopt;
        return layers.editorIdentity(e);
    };
    switch (layer) {
    case Layer::saveSnippet:
        return editor(Editor::saveSnippet, true);
    case Layer::snippet:
        return editor(Editor::snippet, m_model.snippetEditing().has_value());
    case Layer::label:
        return editor(Editor::label, m_model.labelEditing().has_value());
    case Layer::content:
        return editor(Editor::content, m_model.contentEditing().has_value());
    case Layer::clearAllConfirmation:
        // One confirmation at a time; it keeps its card while it is up.
        return layers.clearAllConfirmShown() ? std::optional<int>(0) : std::nullopt;
    }
    return std::nullopt;
}

QWidget* PickerDialogOverlay::build(Layer layer)
{
    PickerViewModel* model = &m_model;
    switch (layer) {
    case Layer::saveSnippet: {
        auto* editor = new SnippetEditorDialog(SnippetEditorDialog::saveAsSnippet(model->saveSnippetContent()), this);
        connect(editor, &SnippetEditorDialog::saved, model, &PickerViewModel::saveNewSnippet);
        connect(editor, &SnippetEditorDialog::cancelled, model, &PickerViewModel::closeSaveSnippetEditor);
        return editor;
    }
    case Layer::snippet: {
        const PickerViewModel::SnippetEditing& editing = *model->snippetEditing();
        auto* editor = new SnippetEditorDialog(
            SnippetEditorDialog::editSnippet(editing.initialTitle, editing.initialContent, editing.initialColor), this);
        connect(editor, &SnippetEditorDialog::saved, editor,
                [model, editor](const QString& title, const QString& content, std::optional<BoardAccentColor> color) {
                    if (model->saveEditedSnippet(title, content, color) == PickerEditors::SnippetSave::keptOpen)
                        editor->showNotice(PickerEditors::deletedMeanwhileNotice());
                });
        connect(editor, &SnippetEditorDialog::cancelled, model, &PickerViewModel::closeSnippetEditor);
        return editor;
    }
    case Layer::label: {
        const PickerViewModel::LabelEditing& editing = *model->labelEditing();
        auto* editor = new LabelEditorDialog(editing.initialText, editing.initialColor, this);
        connect(editor, &LabelEditorDialog::saved, model, &PickerViewModel::saveLabel);
        connect(editor, &LabelEditorDialog::cancelled, model, &PickerViewModel::closeLabelEditor);
        return editor;
    }
    case Layer::content: {
        auto* editor = new ContentEditorDialog(model->contentEditing()->initialText, this);
        connect(editor, &ContentEditorDialog::saved, model, &PickerViewModel::saveContent);
        connect(editor, &ContentEditorDialog::cancelled, model, &PickerViewModel::closeContentEditor);
        return editor;
    }
    case Layer::clearAllConfirmation: {
        auto* confirmation = new ClearAllConfirmation(this);
        connect(confirmation, &ClearAllConfirmation::confirmed, model, &PickerViewModel::confirmClearAll);
        connect(confirmation, &ClearAllConfirmation::cancelled, model, &PickerViewModel::cancelClearAll);
        return confirmation;
    }
    }
    return nullptr;
}

void PickerDialogOverlay::sync()
{
    for (const Layer layer : kOrder) {
        const std::optional<int> wanted = wantedIdentity(layer);
        Shown& shown = m_layers[index(layer)];
        if (!wanted) {
            dismiss(layer);
            continue;
        }
        if (shown.widget && shown.identity == *wanted)
            continue;
        dismiss(layer);
        present(layer, build(layer), *wanted);
    }
    restack();
    updateInput();
}

void PickerDialogOverlay::present(Layer layer, QWidget* widget, int identity)
{
    m_layers[index(layer)] = {widget, identity};
    // A layer lies over those before it, as the overlay over the picker:
    // what lies beneath is out of a screen reader's reach, as of the
    // pointer's and the keys'.
    markAsCover(widget);
    widget->setGeometry(rect());
    setGeometry(parentWidget() ? parentWidget()->rect() : geometry());
    show();
    raise();
    widget->show();
    // The confirmation is there at once, as the clear menu asks for it; the
    // editors grow in with the change that opened them.
    const int ms = Motion::duration(layer == Layer::clearAllConfirmation ? 0 : m_timings.fadeInMs);
    if (ms <= 0)
        return;
    QPropertyAnimation* in = startFade(widget, 0.0, 1.0, ms, TimingCurves::easeOut());
    // The effect goes when the fade ends: the card's own shadow is drawn
    // through it otherwise, at every repaint of the field.
    connect(in, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
}

void PickerDialogOverlay::dismiss(Layer layer)
{
    QWidget* leaving = m_layers[index(layer)].widget;
    m_layers[index(layer)] = {};
    if (!leaving)
        return;
    // The leaving layer no longer takes input; it only fades, over nothing.
    leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving->setProperty(coverProperty, false);
    leaving->clearFocus();
    leaving->setEnabled(false);
    const int ms = Motion::duration(m_timings.fadeOutMs);
    if (ms <= 0) {
        // Not at once: the layer may be delivering the click that closed it.
        leaving->hide();
        leaving->deleteLater();
        return;
    }
    ++m_leaving;
    QPropertyAnimation* out = startFade(leaving, 1.0, 0.0, ms, TimingCurves::easeIn());
    connect(out, &QPropertyAnimation::finished, this, [this, leaving] {
        leaving->deleteLater();
        --m_leaving;
        updateInput();
    });
}

void PickerDialogOverlay::restack()
{
    // Back to front in the fixed order, whichever opened last.
    for (const Layer layer : kOrder)
        if (QWidget* shown = this->layer(layer))
            shown->raise();
}

void PickerDialogOverlay::updateInput()
{
    const bool anyUp = dialog() != nullptr;
    // Clicks reach the picker again as soon as the last layer goes, not
    // only when its fade ends.
    setAttribute(Qt::WA_TransparentForMouseEvents, !anyUp);
    setProperty(coverProperty, anyUp);
    if (!anyUp && m_leaving == 0)
        hide();
}

void PickerDialogOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}

} // namespace quorvane
