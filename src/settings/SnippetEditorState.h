#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace quorvane {

class ClipboardManager;
struct PinnedSnippet;

// The inline snippet editor of the Snippets tab: closed, adding a new
// snippet, or editing one. Its texts are what the user typed; they are
// never thrown away by a save that cannot be carried out.
// The content may live in the editor's document while the user types: it
// is then read from there once, when it is wanted, never per keystroke.
class SnippetEditorState {
public:
    enum class Mode { closed, adding, editing };

    Mode mode() const;
    bool isOpen() const { return mode() != Mode::closed; }
    std::optional<QUuid> editingId() const { return m_editingId; }
    QString title() const { return m_title; }
    QString content() const;
    // A notice for the user above the editor's fields; empty for none.
    QString notice() const { return m_notice; }

    void setTitle(const QString& title) { m_title = title; }
    void setContent(const QString& content);
    // Where the typed content is read from once it has been edited.
    void setContentSource(std::function<QString()> source) { m_contentSource = std::move(source); }
    // The user changed the content in its source; nothing is read yet.
    void contentEdited() { m_contentEdited = bool(m_contentSource); }
    // Counts the times the content was set from outside the source (a
    // load, an add, setContent): the source shows it anew when this moves.
    int contentLoads() const { return m_contentLoads; }

    // Opens an empty editor for a new snippet.
    void beginAdding();
    // Loads a snippet into the editor; what was typed before is replaced.
    void beginEditing(const PinnedSnippet& snippet);
    // Closes the editor; the texts stay until the next add or edit.
    void cancel();

    // Whether confirming would store anything: some content besides white
    // space.
    bool canConfirm() const;

    enum class Outcome { nothing, added, updated, keptAsNew };
    // Stores the texts: a new snippet, or the edited one. When the edited
    // snippet was deleted elsewhere meanwhile, the editor stays open for a
    // new snippet with the same texts and a notice (keptAsNew).
    Outcome confirm(ClipboardManager& store);

    // This tab deleted a snippet: an editor on it closes.
    void snippetDeletedHere(const QUuid& id);
    // The snippets changed: when the one being edited is gone, the editor
    // turns into an editor for a new snippet with the same texts. True
    // when that happened.
    bool snippetsChanged(const QList<PinnedSnippet>& snippets);

    static constexpr int titleFromContentLength = 50;
    static QString deletedElsewhereNotice();

private:
    std::optional<QUuid> m_editingId;
    bool m_adding = false;
    QString m_title;
    mutable QString m_content;
    mutable bool m_contentEdited = false;
    std::function<QString()> m_contentSource;
    int m_contentLoads = 0;
    QString m_notice;
};

} // namespace quorvane
