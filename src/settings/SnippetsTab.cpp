/*
 * Shows the saved snippets as a list that can be reordered by dragging, with an inline editor
 * above it and two switches. SnippetsTab ties together the store, which holds the snippets,
 * m_editor, which holds the mode and the typed texts, and the widgets. User actions change the
 * editor state or the store; showEditor() and showSnippets() then bring the widgets into line, and
 * the store's pinnedItemsChanged signal refreshes them as well. The list itself changes no
 * snippet: its buttons and drops emit requests that the tab carries out. While the tab fills the
 * fields itself, m_loadingEditor keeps that from being taken for typing.
 */
#include "settings/SnippetsTab.h"

#include "settings/SettingsControls.h"
#include "ui/BlankTextWatch.h"
#include "store/ClipboardManager.h"
#include "ui/LineFeedOnShiftReturn.h"
#include "ui/AccessibleAlert.h"
#include "ui/GlassSeparator.h"
#include "ui/Theme.h"
#include "ui/ThemeColorBinding.h"
#include "ui/PlainTextContent.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/WatchedPasteLineEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Rounded fill behind a widget's content.
class RoundedPanel : public QWidget {
public:
    RoundedPanel(qreal radius, ThemeColor fill, QWidget* parent) : QWidget(parent), m_radius(radius), m_fill(fill)
    {
        // Nothing is erased beforehand, so what lies behind the panel shows at its rounded
        // corners.
        setAttribute(Qt::WA_NoSystemBackground);
        // The colours are asked for at each paint, not stored as values, so a repaint is enough to
        // pick up a new appearance.
        QObject::connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }
    void setFill(ThemeColor fill)
    {
        m_fill = fill;
        update();
    }
    void setBorder(QColor (*border)(), qreal opacity, qreal width)
    {
        m_border = border;
        m_borderOpacity = opacity;
        m_borderWidth = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen runs along the middle of the outline, so the frame shrinks by half the border's
        // width: a border of 1 gives an inset of 0.5 and stays inside the widget. Without a border
        // the fill reaches the edges.
        const qreal inset = m_border ? m_borderWidth / 2 : 0;
        const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        painter.setPen(m_border ? QPen(Theme::withOpacity(m_border(), m_borderOpacity), m_borderWidth) : Qt::NoPen);
        painter.setBrush(m_fill());
        painter.drawRoundedRect(frame, m_radius, m_radius);
    }

private:
    qreal m_radius;
    ThemeColor m_fill;
    // Null means no border, as it is until setBorder() is called.
    QColor (*m_border)() = nullptr;
    qreal m_borderOpacity = 1;
    qreal m_borderWidth = 1;
};

// The grip a row is dragged by; the drag carries the row's position.
class DragHandle : public SymbolLabel {
public:
    DragHandle(int index, QWidget* parent)
        : SymbolLabel(QStringLiteral("line.3.horizontal"), 11, &Theme::metadataText, parent), m_index(index)
    {
        // Has to be off: with it on, presses would pass through to the row and no drag could
        // start.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setCursor(Qt::OpenHandCursor);
        setToolTip(QStringLiteral("Drag to reorder"));
        setAccessibleName(QStringLiteral("Drag to reorder"));
    }
    void setIndex(int index) { m_index = index; }

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressAt = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // A drag starts once the pointer, with the left button down, is the platform's start
        // distance from the press. The distance is horizontal plus vertical: 6 across and 4 down
        // make 10.
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        // The position travels as decimal text under the list's own type, and dropEvent() reads it
        // back.
        mime->setData(SnippetListView::mimeType(), QByteArray::number(m_index));
        drag->setMimeData(mime);
        // The handle's parent is the row, so a picture of the whole row follows the pointer.
        if (QWidget* row = parentWidget())
            drag->setPixmap(row->grab());
        drag->exec(Qt::MoveAction);
    }

private:
    int m_index;
    QPoint m_pressAt;
};

// One line of a row, cut with an ellipsis where the row ends. Only the
// line's first few hundred characters are kept, and laid out: more never
// fit in a row, and a snippet may be one line of megabytes.
class ElidedLine : public ThemedLabel {
public:
    static constexpr qsizetype keptCharacters = 300;

    ElidedLine(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
        : ThemedLabel(QString(), font, color, parent)
    {
        // Looks one character past the limit, so a line of exactly 300 that ends in a line feed is
        // taken whole, without an ellipsis. The search stays within these 301 characters however
        // long the text is.
        const QStringView head = QStringView(text).left(keptCharacters + 1);
        const qsizetype lineEnd = head.indexOf(QLatin1Char('\n'));
        if (lineEnd >= 0) {
            m_line = text.left(lineEnd);
        } else if (text.size() > keptCharacters) {
            // Cutting between the halves of a surrogate pair would leave a broken character. When
            // the 300th is a high surrogate, 299 are kept.
            qsizetype cut = keptCharacters;
            if (text.at(cut - 1).isHighSurrogate())
                --cut;
            // The ellipsis says the line goes on, however much of it fits.
            m_line = text.left(cut) + QChar(0x2026);
        } else {
            m_line = text;
        }
        setWordWrap(false);
        // Together with the ignored width policy this keeps a long line from widening the row;
        // resizeEvent() shortens it to the width it gets.
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Taken from the text and not from the line, so it can show what follows the first line.
        setToolTip(text.left(500));
        // Set apart from the label's text, which resizeEvent() shortens, so a screen reader gets
        // the line as it was kept.
        setAccessibleName(m_line);
        setText(m_line);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ThemedLabel::resizeEvent(event);
        // Starts from m_line each time and not from the text on show, so widening the row brings
        // characters back.
        setText(fontMetrics().elidedText(m_line, Qt::ElideRight, width()));
    }

private:
    QString m_line;
};

// Builds the whole row for one snippet. The buttons carry the snippet's id, which stays right when
// the row moves; the handle carries the position and has to be told a new one through rowMoved().
QWidget* snippetRow(const PinnedSnippet& snippet, int index, bool highlighted, SnippetListView* list)
{
    auto* row = new RoundedPanel(8, highlighted ? &Theme::glassRowSelected : &Theme::glassBadgeFill, list);
    row->setObjectName(QStringLiteral("snippetRow"));
    row->setProperty("snippetId", snippet.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);
    layout->addWidget(new DragHandle(index, row));

    auto* texts = new QWidget(row);
    auto* textLayout = new QVBoxLayout(texts);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(2);
    textLayout->addWidget(new ElidedLine(snippet.title, Theme::font(12, QFont::Medium), &Theme::primaryText, texts));
    textLayout->addWidget(new ElidedLine(snippet.content, Theme::Typography::caption(), &Theme::metadataText, texts));
    texts->setMinimumWidth(1);
    layout->addWidget(texts, 1);

    // Without a title the buttons still get a full name, such as "Edit snippet".
    const QString name = snippet.title.isEmpty() ? QStringLiteral("snippet") : snippet.title;
    auto* edit = new BadgeIconButton(QStringLiteral("square.and.pencil"), 12, QSize(26, 26), &Theme::metadataText, true,
                                     row);
    edit->setAccessibleName(QStringLiteral("Edit ") + name);
    edit->setToolTip(QStringLiteral("Edit"));
    layout->addWidget(edit);
    auto* remove = new BadgeIconButton(QStringLiteral("trash.fill"), 11, QSize(26, 26), &Theme::metadataText, true, row);
    remove->setAccessibleName(QStringLiteral("Delete ") + name);
    remove->setToolTip(QStringLiteral("Delete"));
    layout->addWidget(remove);
    // The buttons outlive this call and the reference may not, so the lambdas capture a copy of
    // the id.
    const QUuid id = snippet.id;
    QObject::connect(edit, &QAbstractButton::clicked, list, [list, id] { Q_EMIT list->editRequested(id); });
    QObject::connect(remove, &QAbstractButton::clicked, list, [list, id] { Q_EMIT list->deleteRequested(id); });
    return row;
}

} // namespace

// --- SnippetListView ---------------------------------------------------------

SnippetListView::SnippetListView(QWidget* parent) : WindowedRows(parent)
{
    // Every row is as tall as one with a handle, two one-line labels and
    // its two buttons.
    QWidget* sample = snippetRow(PinnedSnippet(), 0, false, this);
    // dropDestination() and paintEvent() work out positions from this one height, so it has to
    // hold for each row.
    setRowHeight(sample->sizeHint().height());
    delete sample;
    setAcceptDrops(true);
}

void SnippetListView::setSnippets(const QList<PinnedSnippet>& snippets, const std::optional<QUuid>& highlighted)
{
    // A row stays while its snippet reads as it did: a change costs the
    // rows of the snippets it changed, and those of the snippets it moved.
    const auto [head, tail] = sharedEnds(m_shown, snippets, [](const PinnedSnippet& a, const PinnedSnippet& b) {
        // All three have to match: an edited snippet keeps its id, yet its row must not go on
        // showing the old texts.
        return a.id == b.id && a.title == b.title && a.content == b.content;
    });
    // Taken before m_shown is replaced, since entriesChanged() is given both counts.
    const int oldCount = int(m_shown.size());
    // makeRow() reads both m_shown and m_highlighted, so they are up to date before
    // entriesChanged() can ask for a row.
    m_shown = snippets;
    m_highlighted = highlighted;
    entriesChanged(oldCount, int(m_shown.size()), head, tail);
    // A row that was kept may still have the old highlight, so the fill is set on the existing
    // rows as well. The cast holds because makeRow() returns what snippetRow() builds, a
    // RoundedPanel.
    for (const auto& [position, row] : rowsInOrder())
        static_cast<RoundedPanel*>(row)->setFill(m_highlighted == m_shown.at(position).id ? &Theme::glassRowSelected
                                                                                          : &Theme::glassBadgeFill);
}

QWidget* SnippetListView::makeRow(int position)
{
    const PinnedSnippet& snippet = m_shown.at(position);
    // With nothing highlighted the optional is empty and equals no id.
    return snippetRow(snippet, position, m_highlighted == snippet.id, this);
}

// Without the new position, the handle of a moved row would start its next drag with the old one
// and another snippet would be moved.
void SnippetListView::rowMoved(QWidget* row, int position)
{
    // dynamic_cast, because DragHandle declares no Q_OBJECT, which qobject_cast relies on.
    for (QObject* child : row->children())
        if (auto* handle = dynamic_cast<DragHandle*>(child))
            handle->setIndex(position);
}

// Gives the gap a drop goes into, from 0 before the first row to count() after the last. It
// changes at the middle of a row: with rows 40 high at a pitch of 46, y 19 gives 0, y 20 gives 0 /
// 46 + 1 = 1, y 65 still gives 1 and y 66 gives 2. Below the last row the result stops at count().
int SnippetListView::dropDestination(const QPoint& pos) const
{
    // Row i spans from i pitches down for a row's height.
    if (count() == 0 || pos.y() < rowHeight() / 2)
        return 0;
    return std::min(count(), (pos.y() - rowHeight() / 2) / rowPitch() + 1);
}

void SnippetListView::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted on entry brings no drop, so other kinds of data are turned away
    // here.
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
}

void SnippetListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(mimeType()))
        return;
    event->acceptProposedAction();
    m_dropIndicator = dropDestination(event->position().toPoint());
    update();
}

void SnippetListView::dragLeaveEvent(QDragLeaveEvent*)
{
    // A negative value means that no line is drawn.
    m_dropIndicator = -1;
    update();
}

void SnippetListView::dropEvent(QDropEvent* event)
{
    // Cleared ahead of the checks, so a drop that is turned down leaves no line behind.
    m_dropIndicator = -1;
    update();
    if (!event->mimeData()->hasFormat(mimeType()))
        return;
    // The position arrives as text and the list may have changed since the drag began, so it has
    // to parse and to name a row there is now.
    bool ok = false;
    const int from = event->mimeData()->data(mimeType()).toInt(&ok);
    if (!ok || from < 0 || from >= count())
        return;
    event->acceptProposedAction();
    // The first value names a row, the second a gap, counted before the row is taken out: dropping
    // row 0 behind row 2 emits 0 and 3.
    Q_EMIT moveRequested(from, dropDestination(event->position().toPoint()));
}

void SnippetListView::paintEvent(QPaintEvent*)
{
    if (m_dropIndicator < 0 || count() == 0)
        return;
    QPainter painter(this);
    // Behind the last row there is no next row to measure from, so the line goes 2 below the last
    // one's bottom. With three rows, 40 high at a pitch of 46, y is 2 * 46 + 40 + 2 = 134.
    const int y = m_dropIndicator < count() ? m_dropIndicator * rowPitch() - 2
                                            : (count() - 1) * rowPitch() + rowHeight() + 2;
    painter.fillRect(QRect(0, y - 1, width(), 2), Theme::accent());
}

// --- SnippetsTab ---------------------------------------------------------------

SnippetsTab::SnippetsTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_count(new ThemedLabel(QString(), Theme::Typography::metadata(), &Theme::metadataText))
    , m_mostUsedFirst(new SettingsToggleRow(QStringLiteral("Most-used first"),
                                            QStringLiteral("Float the snippets you use most to the top. Off keeps "
                                                           "your manual order.")))
    , m_suggest(new SettingsToggleRow(QStringLiteral("Suggest snippets"),
                                      QStringLiteral("Highlights Save as Snippet on text you keep reusing, so storing "
                                                     "it takes one click. Counting stays on your computer; clearing "
                                                     "history resets it.")))
    , m_editorCard(nullptr)
    , m_editorTitle(new ThemedLabel(QString(), Theme::font(12, QFont::DemiBold), &Theme::subtleText))
    , m_editorNotice(new ThemedLabel(QString(), Theme::font(11), &Theme::orange))
    , m_name(new WatchedPasteLineEdit)
    , m_content(new CutLinesTextEdit)
    , m_cancel(nullptr)
    , m_confirm(nullptr)
    , m_empty(new QWidget)
    , m_list(new SnippetListView)
    , m_add(nullptr)
{
    // The widgets from the initialiser list have no parent yet; they get one as the card's layouts
    // take them in.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(14, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();

    auto* header = new QHBoxLayout;
    header->addWidget(makeSectionHeader(QStringLiteral("Snippets")));
    header->addStretch(1);
    m_count->setWordWrap(false);
    header->addWidget(m_count);
    layout->addLayout(header);
    layout->addWidget(makeDescription(QStringLiteral("Text you paste often \u2014 always available in the picker, "
                                                     "across sessions and restarts.")));
    layout->addWidget(m_mostUsedFirst);
    layout->addWidget(m_suggest);
    layout->addWidget(new GlassSeparator);
    // The pointer to member lets both switches share this. The settings are read afresh and
    // written back whole with one field changed, so the others keep their current values. A value
    // that is already in place ends the call without a write.
    const auto setSwitch = [this](bool StoreSettings::*setting, bool on) {
        StoreSettings settings = m_services.store->settings();
        if (settings.*setting == on)
            return;
        settings.*setting = on;
        // The store writes these two keys itself as they change.
        m_services.store->setSettings(settings);
    };
    connect(m_mostUsedFirst, &SettingsToggleRow::toggledByUser, this,
            [setSwitch](bool on) { setSwitch(&StoreSettings::sortSnippetsByUsage, on); });
    connect(m_suggest, &SettingsToggleRow::toggledByUser, this,
            [setSwitch](bool on) { setSwitch(&StoreSettings::suggestSnippets, on); });

    // The editor card.
    auto* editor = new RoundedPanel(10, &Theme::glassCardFill, card);
    editor->setBorder(&Theme::accent, 0.3, 1);
    m_editorCard = editor;
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(12, 12, 12, 12);
    editorLayout->setSpacing(8);
    editorLayout->addWidget(m_editorTitle);
    m_editorNotice->hide();
    AccessibleAlert::attach(m_editorNotice);
    editorLayout->addWidget(m_editorNotice);
    auto* nameBox = new RoundedPanel(6, &Theme::glassInputFill, editor);
    auto* nameLayout = new QHBoxLayout(nameBox);
    nameLayout->setContentsMargins(8, 6, 8, 6);
    m_name->setFrame(false);
    m_name->setPlaceholderText(QStringLiteral("Name"));
    m_name->setAccessibleName(QStringLiteral("Snippet name"));
    m_name->setFont(Theme::Typography::body());
    m_name->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    bindFieldTextColors(m_name);
    nameLayout->addWidget(m_name);
    editorLayout->addWidget(nameBox);
    auto* contentBox = new RoundedPanel(6, &Theme::glassInputFill, editor);
    auto* contentLayout = new QHBoxLayout(contentBox);
    contentLayout->setContentsMargins(4, 4, 4, 4);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setPlaceholderText(QStringLiteral("Content to paste..."));
    m_content->setAccessibleName(QStringLiteral("Snippet content"));
    m_content->setFont(Theme::Typography::body());
    m_content->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    bindFieldTextColors(m_content);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the field.
    m_content->setTabChangesFocus(true);
    LineFeedOnShiftReturn::install(m_content);
    contentBox->setMinimumHeight(60);
    // The box grows no higher than this; longer text scrolls inside the field.
    contentBox->setMaximumHeight(120);
    contentLayout->addWidget(m_content);
    editorLayout->addWidget(contentBox);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    PillButton::Look cancelLook;
    cancelLook.font = Theme::font(11, QFont::Medium);
    cancelLook.color = &Theme::subtleText;
    cancelLook.style = PillButton::Style::plain;
    cancelLook.horizontalPadding = 6;
    cancelLook.verticalPadding = 5;
    m_cancel = new PillButton(QString(), QStringLiteral("Cancel"), cancelLook, editor);
    buttons->addWidget(m_cancel);
    PillButton::Look confirmLook;
    confirmLook.font = Theme::font(11, QFont::DemiBold);
    confirmLook.style = PillButton::Style::accent;
    confirmLook.horizontalPadding = 12;
    confirmLook.verticalPadding = 5;
    m_confirm = new PillButton(QString(), QStringLiteral("Add"), confirmLook, editor);
    buttons->addWidget(m_confirm);
    editorLayout->addLayout(buttons);
    layout->addWidget(editor);
    connect(m_cancel, &QAbstractButton::clicked, this, &SnippetsTab::cancel);
    connect(m_confirm, &QAbstractButton::clicked, this, &SnippetsTab::confirm);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText() emits textChanged as well, so the flag tells a load by showEditor() from
        // typing.
        if (!m_loadingEditor)
            m_editor.setTitle(text);
    });
    // A keystroke reads nothing of the whole text, which may be megabytes:
    // the content is read once it is wanted, and the Add/Save button
    // follows a watch that looks only at what changed.
    m_editor.setContentSource([this] { return PlainTextContent::of(m_content->document()); });
    m_contentBlank = BlankTextWatch::attach(m_content->document());
    connect(m_content, &QPlainTextEdit::textChanged, this, [this] {
        // Without this, a load would count as an edit, and content() would read back the field in
        // place of the text just set.
        if (m_loadingEditor)
            return;
        m_editor.contentEdited();
        m_confirm->setEnabled(!m_contentBlank->isBlank());
    });

    // The empty state.
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 20, 0, 20);
    emptyLayout->setSpacing(8);
    emptyLayout->addWidget(new SymbolLabel(QStringLiteral("text.quote"), 24, &Theme::metadataText, m_empty), 0,
                           Qt::AlignHCenter);
    auto* emptyTitle = new ThemedLabel(QStringLiteral("No snippets yet"), Theme::Typography::body(),
                                       &Theme::metadataText, m_empty);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    emptyLayout->addWidget(emptyTitle);
    auto* emptyText = new ThemedLabel(QStringLiteral("Add frequently used text like emails, addresses, or templates"),
                                      Theme::Typography::caption(), &Theme::metadataText, m_empty);
    emptyText->setAlignment(Qt::AlignHCenter);
    emptyLayout->addWidget(emptyText);
    layout->addWidget(m_empty);

    layout->addWidget(m_list);
    connect(m_list, &SnippetListView::editRequested, this, &SnippetsTab::editSnippet);
    connect(m_list, &SnippetListView::deleteRequested, this, &SnippetsTab::deleteSnippet);
    connect(m_list, &SnippetListView::moveRequested, this, &SnippetsTab::moveSnippet);

    PillButton::Look addLook;
    addLook.symbolSize = 11;
    addLook.font = Theme::font(11, QFont::Medium);
    addLook.color = &Theme::subtleText;
    m_add = new PillButton(QStringLiteral("plus"), QStringLiteral("Add Snippet"), addLook, card);
    layout->addWidget(m_add, 0, Qt::AlignLeft);
    connect(m_add, &QAbstractButton::clicked, this, &SnippetsTab::beginAdding);

    connect(m_services.store, &ClipboardManager::pinnedItemsChanged, this, [this] {
        // A snippet deleted elsewhere while it is being edited keeps the
        // typed text, as a new snippet to add.
        if (m_editor.snippetsChanged(m_services.store->pinnedItems()))
            showEditor();
        // Comes after the editor's change, because the highlight, the empty state and the Add
        // Snippet button depend on the editor's mode.
        showSnippets();
    });
    connect(m_services.store, &ClipboardManager::settingsChanged, this, [this] {
        m_mostUsedFirst->setOn(m_services.store->settings().sortSnippetsByUsage);
        m_suggest->setOn(m_services.store->settings().suggestSnippets);
    });
    // The signal reports later changes only, so the switches get their first state here.
    m_mostUsedFirst->setOn(m_services.store->settings().sortSnippetsByUsage);
    m_suggest->setOn(m_services.store->settings().suggestSnippets);
    // No snippet is being edited yet, so this hides the editor card.
    showEditor();
    showSnippets();
}

void SnippetsTab::beginAdding()
{
    m_editor.beginAdding();
    showEditor();
    showSnippets();
    // A hidden field does not get the focus right away, so the card is shown first.
    m_name->setFocus();
}

void SnippetsTab::editSnippet(const QUuid& id)
{
    // The snippet is looked up by id at the moment of the request. If it has gone, nothing happens
    // and an open editor keeps its texts.
    for (const PinnedSnippet& snippet : m_services.store->pinnedItems()) {
        if (snippet.id != id)
            continue;
        m_editor.beginEditing(snippet);
        showEditor();
        showSnippets();
        m_content->setFocus();
        return;
    }
}

void SnippetsTab::cancel()
{
    m_editor.cancel();
    showEditor();
    showSnippets();
}

void SnippetsTab::confirm()
{
    const SnippetEditorState::Outcome outcome = m_editor.confirm(*m_services.store);
    showEditor();
    showSnippets();
    // The editor is still open, now for a new snippet, and its button reads Add. With the focus
    // there, one more press stores the text.
    if (outcome == SnippetEditorState::Outcome::keptAsNew)
        m_confirm->setFocus();
}

void SnippetsTab::deleteSnippet(const QUuid& id)
{
    // Comes before the removal: if the store reports the change while an editor is still on this
    // id, snippetsChanged() would reopen it as a new snippet with the notice that it was deleted
    // elsewhere.
    m_editor.snippetDeletedHere(id);
    showEditor();
    m_services.store->removeSnippet(id);
    showSnippets();
}

void SnippetsTab::moveSnippet(int from, int destination)
{
    // Destinations are gaps, so the one before the row and the one behind it both leave it where
    // it is: for row 2 these are 2 and 3.
    if (destination == from || destination == from + 1)
        return;
    m_services.store->moveSnippets({from}, destination);
}

// Brings the editor card into line with m_editor. It can be called again at any time, because the
// two fields are written only when the state holds something they do not show yet.
void SnippetsTab::showEditor()
{
    const bool open = m_editor.isOpen();
    m_editorCard->setVisible(open);
    const bool editing = m_editor.mode() == SnippetEditorState::Mode::editing;
    m_editorTitle->setText(editing ? QStringLiteral("Edit Snippet") : QStringLiteral("New Snippet"));
    m_confirm->setText(editing ? QStringLiteral("Save") : QStringLiteral("Add"));
    m_confirm->setAccessibleName(editing ? QStringLiteral("Save snippet") : QStringLiteral("Add snippet"));
    m_confirm->updateGeometry();
    // Compared before the text is replaced. A notice that is already on show and unchanged is not
    // put up a second time.
    const bool changed = m_editorNotice->text() != m_editor.notice();
    m_editorNotice->setText(m_editor.notice());
    if (m_editor.notice().isEmpty())
        m_editorNotice->hide();
    else if (changed || m_editorNotice->isHidden())
        AccessibleAlert::show(m_editorNotice);
    // Set around both loads, so the textChanged handlers leave m_editor alone.
    m_loadingEditor = true;
    // Setting even the same text would move the cursor to the end, so a field that matches is left
    // alone.
    if (m_name->text() != m_editor.title())
        m_name->setText(m_editor.title());
    // Comparing load counts avoids reading the whole text. When an edited snippet was deleted
    // elsewhere the count has not moved, so the typed content stays in the field untouched.
    if (m_shownContentLoad != m_editor.contentLoads()) {
        m_content->setCutText(m_editor.content());
        m_shownContentLoad = m_editor.contentLoads();
    }
    m_loadingEditor = false;
    // The handler that normally does this skipped the load above.
    m_confirm->setEnabled(!m_contentBlank->isBlank());
}

void SnippetsTab::showSnippets()
{
    const QList<PinnedSnippet>& snippets = m_services.store->pinnedItems();
    m_count->setText(QString::number(snippets.size()) + QStringLiteral(" saved"));
    m_list->setSnippets(snippets, m_editor.editingId());
    m_list->setVisible(!snippets.isEmpty());
    // While a snippet is being added the empty state makes way for the editor, even though nothing
    // is saved yet.
    m_empty->setVisible(snippets.isEmpty() && m_editor.mode() != SnippetEditorState::Mode::adding);
    // Gone while the editor is open, so pressing it cannot replace text that is being typed.
    m_add->setVisible(!m_editor.isOpen());
}

} // namespace quorvane
