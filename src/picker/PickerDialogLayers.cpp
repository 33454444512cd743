/*
 * Keeps which layers are up and mirrors whether any editor is open into the published state.
 * Opening always emits changed(), closing only when something was open. The published object must
 * outlive this one or be replaced through publishTo().
 */
#include "picker/PickerDialogLayers.h"

#include "picker/PickerDialogState.h"

#include <algorithm>

namespace quorvane {

PickerDialogLayers::PickerDialogLayers(PickerDialogState* published, QObject* parent)
    : QObject(parent)
    , m_published(published)
{
    publish();
}

PickerDialogLayers::~PickerDialogLayers()
{
    if (m_published)
        m_published->setOpen(false);
}

void PickerDialogLayers::publishTo(PickerDialogState* published)
{
    if (published == m_published)
        return;
    if (m_published)
        m_published->setOpen(false);
    m_published = published;
    publish();
}

void PickerDialogLayers::openEditor(Editor editor)
{
    // Published before the layer changes, so an Escape arriving meanwhile
    // already finds the dialog.
    if (m_published)
        m_published->setOpen(true);
    m_open[index(editor)] = true;
    // The counter is shared, so numbers differ between openings: label gets 1, snippet 2, label
    // again 3, while snippet keeps 2.
    m_identities[index(editor)] = ++m_editorOpenToken;
    Q_EMIT changed();
}

void PickerDialogLayers::closeEditor(Editor editor)
{
    if (!m_open[index(editor)])
        return;
    m_open[index(editor)] = false;
    publish();
    Q_EMIT changed();
}

void PickerDialogLayers::closeAllEditors()
{
    // Read before the fill, after which it would be false every time.
    const bool any = anyEditorOpen();
    m_open.fill(false);
    publish();
    if (any)
        Q_EMIT changed();
}

bool PickerDialogLayers::anyEditorOpen() const
{
    return std::any_of(m_open.begin(), m_open.end(), [](bool open) { return open; });
}

void PickerDialogLayers::setClearAllConfirmShown(bool shown)
{
    if (m_clearAllConfirm == shown)
        return;
    // Not published, because the flag counts editors only.
    m_clearAllConfirm = shown;
    Q_EMIT changed();
}

void PickerDialogLayers::publish()
{
    if (m_published)
        m_published->setOpen(anyEditorOpen());
}

} // namespace quorvane
