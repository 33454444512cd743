/*
 * Shows a fixed table of keyboard shortcuts, one row each with a symbol, a text and the keys.
 * shortcuts() holds the table; its board row is worked out by boardKeys() from the rule in
 * BoardRowText instead of being written out. The constructor turns each entry into a row, and a
 * KeyCapsView lays out and paints that entry's keys. Layout and painting both ask
 * isSeparatorWord() whether a key is a cap or a bare word, so frames and drawing agree.
 */
#include "settings/ShortcutsTab.h"

#include "boards/BoardRowText.h"
#include "settings/SettingsControls.h"
#include "store/PerceivedText.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

namespace {

// Used both in the table and in isSeparatorWord(), so the dash that is written is the one that is
// recognised.
const QString kEnDash = QStringLiteral("\u2013");
constexpr qreal kKeySpacing = 3;
constexpr qreal kVerticalPadding = 4;

const QString kComma = QStringLiteral(",");

// The board keys as the program binds them, from the rule that names each
// item's key: "Super Alt 1 – 9 , 0 , A – Z" (runs of keys in a row).
QStringList boardKeys()
{
    // The modifiers come as one string; splitting it at the plus signs gives each its own cap.
    QStringList keys = BoardRowText::hotkeyModifiers().split(QLatin1Char('+'));
    QList<std::pair<QChar, QChar>> runs;
    // There is no upper bound here: the loop ends at the first index for which hotkeyKey() has no
    // key.
    for (int index = 0;; ++index) {
        const std::optional<QChar> key = BoardRowText::hotkeyKey(index);
        if (!key)
            break;
        // A key whose code is one above the end of the last run extends that run, any other starts
        // a new one. After 1 to 9, the 0 (code 48) does not follow the 9 (code 57), so it gets a
        // run of its own, and A starts a third.
        if (!runs.isEmpty() && runs.last().second.unicode() + 1 == key->unicode())
            runs.last().second = *key;
        else
            runs.append({*key, *key});
    }
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (i > 0)
            keys.append(kComma);
        keys.append(runs[i].first);
        // A run of a single key, such as 0, is shown without a dash.
        if (runs[i].second != runs[i].first)
            keys.append({kEnDash, QString(runs[i].second)});
    }
    return keys;
}

QFont capFont() { return Theme::font(11, QFont::Medium); }
QFont wordFont() { return Theme::font(10); }

} // namespace

const QList<ShortcutsTab::Shortcut>& ShortcutsTab::shortcuts()
{
    // Built on the first call, so boardKeys() runs once and the table keeps its answer.
    static const QList<Shortcut> table{
        {QStringLiteral("doc.on.doc"), QStringLiteral("Copy anything"), {QStringLiteral("Ctrl"), QStringLiteral("C")}},
        {QStringLiteral("list.clipboard"), QStringLiteral("Show picker"),
         {QStringLiteral("Hold"), QStringLiteral("Ctrl"), QStringLiteral("V")}},
        {QStringLiteral("arrow.up.doc"), QStringLiteral("Paste item"), {QStringLiteral("Enter")}},
        {QStringLiteral("number"), QStringLiteral("Quick paste"), {QStringLiteral("1"), kEnDash, QStringLiteral("9")}},
        {QStringLiteral("textformat"), QStringLiteral("Paste plain text"),
         {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("V")}},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("Navigate"),
         {QStringLiteral("\u2191"), QStringLiteral("\u2193")}},
        {QStringLiteral("checkmark.square"), QStringLiteral("Multi-select"),
         {QStringLiteral("Ctrl"), QStringLiteral("Click"), QStringLiteral("or"), QStringLiteral("Ctrl"),
          QStringLiteral("Space")}},
        {QStringLiteral("checkmark.rectangle.stack"), QStringLiteral("Select all"),
         {QStringLiteral("Ctrl"), QStringLiteral("A")}},
        {QStringLiteral("arrow.triangle.merge"), QStringLiteral("Merge selected"),
         {QStringLiteral("Ctrl"), QStringLiteral("M")}},
        {QStringLiteral("arrow.up.doc.on.clipboard"), QStringLiteral("Paste selected"),
         {QStringLiteral("Ctrl"), QStringLiteral("Enter")}},
        {QStringLiteral("escape"), QStringLiteral("Dismiss"), {QStringLiteral("Esc")}},
        {QStringLiteral("rectangle.on.rectangle.angled"), QStringLiteral("Paste from board"), boardKeys()},
        {QStringLiteral("trash"), QStringLiteral("Clear all history"),
         {QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Shift"), QStringLiteral("Backspace")}},
    };
    return table;
}

bool ShortcutsTab::isSeparatorWord(const QString& key)
{
    // The match is on the exact text, so a key with one of these names would be drawn as a word,
    // not as a cap.
    return key == kEnDash || key == kComma || key == QLatin1String("or");
}

ShortcutsTab::ShortcutsTab(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(12, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();
    layout->addWidget(makeSectionHeader(QStringLiteral("Keyboard Shortcuts")));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (const Shortcut& shortcut : shortcuts()) {
        auto* row = new QWidget(card);
        row->setObjectName(QStringLiteral("shortcutRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->setSpacing(10);
        auto* symbol = new SymbolLabel(shortcut.symbol, 13, &Theme::metadataText, row);
        // Symbols differ in width; a common frame keeps the texts beside them in one column.
        symbol->setFixedFrameWidth(20);
        rowLayout->addWidget(symbol);
        auto* text = new ThemedLabel(shortcut.text, Theme::font(13), &Theme::primaryText, row);
        // The text takes the spare width, which pushes the keys to the right edge of the row.
        rowLayout->addWidget(text, 1);
        auto* keys = new KeyCapsView(shortcut.keys, row);
        rowLayout->addWidget(keys);
        // Read as one line: "Show picker: Hold Ctrl V".
        row->setAccessibleName(shortcut.text + QStringLiteral(": ") + shortcut.keys.join(QLatin1Char(' ')));
        // The caps are painted and hold no text widgets, so a screen reader learns the keys from
        // this name.
        keys->setAccessibleName(row->accessibleName());
        rows->addWidget(row);
    }
    layout->addLayout(rows);
}

KeyCapsView::KeyCapsView(const QStringList& keys, QWidget* parent) : QWidget(parent), m_keys(keys)
{
    // sizeHint() is just what the caps take up, so the layout should neither stretch nor squeeze
    // the view.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Counts for each side: "C" gains 12 in all, "Ctrl" 16.
int KeyCapsView::horizontalPadding(const QString& key) { return PerceivedText::length(key) < 2 ? 6 : 8; }

// Gives one frame per key in the order of m_keys, which lets paintEvent() match the two by index.
// Widths are rounded up, so each frame starts at a whole coordinate: a cap text 20.3 wide with 8
// on each side becomes 37, and the next frame starts at 37 + 3 = 40.
QList<QRectF> KeyCapsView::layoutKeys() const
{
    const QFontMetricsF caps(capFont());
    const QFontMetricsF words(wordFont());
    // Separator words get the height of a cap as well, so their centred text lines up with the
    // caps.
    const qreal height = caps.height() + 2 * kVerticalPadding;
    QList<QRectF> frames;
    qreal x = 0;
    for (const QString& key : m_keys) {
        const qreal width = ShortcutsTab::isSeparatorWord(key) ? words.horizontalAdvance(key)
                                                               : caps.horizontalAdvance(key) + 2 * horizontalPadding(key);
        frames.append(QRectF(x, 0, std::ceil(width), height));
        x += std::ceil(width) + kKeySpacing;
    }
    return frames;
}

QSize KeyCapsView::sizeHint() const
{
    const QList<QRectF> frames = layoutKeys();
    // An empty list has no first or last frame to measure.
    if (frames.isEmpty())
        return {0, 0};
    return {int(std::ceil(frames.last().right())), int(std::ceil(frames.first().height()))};
}

void KeyCapsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> frames = layoutKeys();
    for (int i = 0; i < m_keys.size(); ++i) {
        const QString& key = m_keys[i];
        const QRectF frame = frames[i];
        if (ShortcutsTab::isSeparatorWord(key)) {
            painter.setFont(wordFont());
            painter.setPen(Theme::metadataText());
            painter.drawText(frame, Qt::AlignCenter, key);
            continue;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::glassBadgeFill());
        painter.drawRoundedRect(frame, 5, 5);
        // The edge, inside the cap: lighter at the top.
        QLinearGradient edge(frame.topLeft(), frame.bottomLeft());
        // White at 20 percent (51 of 255), fading to about 5 percent (13 of 255) at the bottom.
        edge.setColorAt(0, QColor(255, 255, 255, 51));
        edge.setColorAt(1, QColor(255, 255, 255, 13));
        QPen pen(QBrush(edge), 0.5);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Drawn in by half the pen's width of 0.5, so the stroke lies wholly on the filled cap.
        painter.drawRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
        painter.setFont(capFont());
        painter.setPen(Theme::primaryText());
        painter.drawText(frame, Qt::AlignCenter, key);
    }
}

} // namespace quorvane
