// The history row as a widget: what it shows for each kind and state, what
// its clicks and hover do, and that it renders.
#include "TestEnvironment.h"
#include "ui/Theme.h"
#include "picker/state/PickerNavState.h"
#include "picker/rows/AccentTextButton.h"
#include "picker/rows/RowButtonBar.h"
#include "ui/ActionButtonView.h"
#include "picker/rows/ClipboardItemRowView.h"
#include "picker/rows/CodeBlockView.h"
#include "ui/LabelChipView.h"
#include "picker/rows/LinkLineView.h"
#include "picker/rows/MetadataLineView.h"
#include "picker/rows/RowMarkerView.h"
#include "picker/rows/StatusLineView.h"
#include "picker/rows/StyledTextLabel.h"
#include "picker/rows/StyledTextLayout.h"
#include "ui/SymbolView.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;
using ItemRowModel::Emphasis;

namespace {

// Every item timestamp is an offset from this fixed noon UTC, and the test clock starts at it, so
// that ages such as "5 min" come out the same on whatever day the tests run.
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
constexpr int rowWidth = 600;

// All rows in all tests share this one clock, built on first use. A test that moves it has to set
// it back to now, or the ages shown in later tests of the same process shift.
ManualClock& testClock()
{
    static ManualClock clock(now);
    return clock;
}

// The age of 300 seconds is shown as "5 min" in the metadata line (300 / 60). Terminal is the one
// application name fakeIcon knows, so these rows have an icon unless a test changes sourceApp.
ClipboardItem textItem(const QString& text)
{
    ClipboardItem item = ClipboardItem::makeText(text);
    item.timestamp = now.addSecs(-300);
    item.sourceApp = QStringLiteral("Terminal");
    item.sourceWindowTitle = QStringLiteral("~/src");
    return item;
}

ClipboardItem imageItem()
{
    QImage picture(1920, 1080, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 200));
    {
        // The inner scope ends the painter before the picture is handed to ImageHandle; a QImage
        // should not be copied or read while a painter is still active on it.
        QPainter painter(&picture);
        painter.fillRect(QRect(200, 200, 900, 500), QColor(240, 180, 40));
    }
    ClipboardItem item = ClipboardItem::makeImage(ImageHandle::fromImage(picture));
    item.timestamp = now.addSecs(-7200);
    item.sourceApp = QStringLiteral("Screenshot");
    return item;
}

// Name, size and icon are set by hand here, so the path is only text to show. The age is 86400 * 2
// = 172800 seconds, two days.
ClipboardItem fileItem()
{
    ClipboardItem item;
    item.isFile = true;
    item.content = QStringLiteral("/home/user/Documents/quarterly-report.pdf");
    item.preview = item.content;
    item.setFileName(QStringLiteral("quarterly-report.pdf"));
    item.setFileSize(482133);
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(QColor(200, 60, 60));
    item.setFileIcon(icon);
    item.setThumbnail(icon);
    item.timestamp = now.addSecs(-86400 * 2);
    item.sourceApp = QStringLiteral("Files");
    return item;
}

// A row state with a few fields set.
ClipboardItemRowState rowState(const std::function<void(ClipboardItemRowState&)>& set)
{
    // Fields the callback leaves alone keep their default values, so each test names only what
    // matters to it.
    ClipboardItemRowState state;
    set(state);
    return state;
}

// Selecting a row brings up its action bar without any pointer event, which is why the button
// tests start from this state.
ClipboardItemRowState selected()
{
    return rowState([](ClipboardItemRowState& s) { s.isSelected = true; });
}

// An icon for one application name only, so that a missing icon shows too.
std::optional<QPixmap> fakeIcon(const QString& name)
{
    if (name != QLatin1String("Terminal"))
        return std::nullopt;
    QPixmap icon(16, 16);
    icon.fill(QColor(30, 30, 30));
    return icon;
}

// Rows are children of m_host and go away with it when the fixture is destroyed, unless a test
// deletes them earlier. The theme is global and outlives a test, so SetUp pins the light one and
// TearDown returns to the system's; tests that apply the dark theme need no cleanup of their own.
class RowTest : public ::testing::Test {
protected:
    void SetUp() override { Theme::apply(Appearance::light); }
    void TearDown() override { Theme::apply(Appearance::system); }

    // Returns a shown row with settled geometry, still owned by the host. Calling it more than
    // once stacks the rows in one layout, and the host is resized for all of them each time.
    ClipboardItemRowView* makeRow(const ClipboardItem& item, const ClipboardItemRowState& state = {},
                                  const PickerFeatures& features = allFeatures())
    {
        auto* row = new ClipboardItemRowView(item, state, features, &m_host);
        // The clock and the icon lookup are set before the row is first shown, so that nothing a
        // test sees depends on the real time or on installed applications.
        row->setClock(&testClock());
        row->setAppIconLookup(fakeIcon);
        m_layout->addWidget(row);
        // The sizing takes two passes because a row's height can depend on its width. This pass
        // fixes the width at 600 with a provisional height; once the events have run, the layout
        // is asked for the height that belongs to that width.
        m_host.resize(rowWidth, m_host.sizeHint().height());
        // Away from the pointer, so that no row starts hovered.
        m_host.move(3000, 3000);
        m_host.show();
        QCoreApplication::processEvents();
        m_host.resize(rowWidth, m_host.layout()->totalHeightForWidth(rowWidth));
        // Lets the pending layout work run, so that callers can read geometry straight away.
        QCoreApplication::processEvents();
        return row;
    }

    // With every feature on, which buttons a row offers depends on its item and not on the
    // settings; the image test relies on this to find all three tools.
    static PickerFeatures allFeatures()
    {
        PickerFeatures all;
        all.preview = all.extractText = all.pickColor = all.removeBackground = true;
        return all;
    }

    // Sends the event straight to the row, so the real pointer is neither moved nor needed.
    // Nothing pairs the calls: entering one row sends no leave to another, and a test has to send
    // that itself in the order it wants to check.
    static void hover(ClipboardItemRowView* row, bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(row, &leave);
        }
        QCoreApplication::processEvents();
    }

    // Must stay declared before m_layout: members are initialised in declaration order, and the
    // initialiser of m_layout passes this widget to the layout's constructor.
    QWidget m_host;
    QVBoxLayout* m_layout = [this] {
        auto* layout = new QVBoxLayout(&m_host);
        // Without margins a row gets the host's full width, so its picture can be compared with
        // rowWidth directly.
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }();
};

TEST_F(RowTest, EachKindGetsItsColumnAndPreview)
{
    ClipboardItem code = textItem("fn main() {\n    println!(\"hi\");\n}");
    code.isCode = true;
    code.setDetectedLanguage(QStringLiteral("rust"));
    ClipboardItem markdown = textItem("# Notes\nUse `cargo` **now**");
    markdown.isMarkdown = true;

    // One expected outcome per kind. An empty preview means that the column alone decides the
    // widget, as for images and files; a preview widget is still expected there.
    struct Case {
        const char* name;
        ClipboardItem item;
        ItemRowModel::Column column;
        std::optional<ItemRowModel::Preview> preview;
        // Compared with the name in the widget's meta-object, which includes the namespace. A
        // widget class without its own Q_OBJECT would report its base class and fail here.
        const char* previewClass;
    };
    const QList<Case> cases{
        {"text", textItem("hello"), ItemRowModel::Column::text, ItemRowModel::Preview::styled, "quorvane::StyledTextLabel"},
        {"code", code, ItemRowModel::Column::text, ItemRowModel::Preview::codeBlock, "quorvane::CodeBlockView"},
        {"markdown", markdown, ItemRowModel::Column::text, ItemRowModel::Preview::markdown, "quorvane::StyledTextLabel"},
        {"link", textItem("https://example.org/a"), ItemRowModel::Column::text, ItemRowModel::Preview::linkLine,
         "quorvane::LinkLineView"},
        {"image", imageItem(), ItemRowModel::Column::image, std::nullopt, "quorvane::ThumbnailView"},
        {"file", fileItem(), ItemRowModel::Column::file, std::nullopt, "quorvane::ElidedLabel"},
    };
    for (const Case& c : cases) {
        ClipboardItemRowView* row = makeRow(c.item);
        ItemContentColumn* column = row->contentColumn();
        EXPECT_EQ(column->column(), c.column) << c.name;
        EXPECT_EQ(column->preview(), c.preview) << c.name;
        // Asserted rather than expected, since the next lines dereference the pointer.
        ASSERT_TRUE(column->previewView()) << c.name;
        EXPECT_STREQ(column->previewView()->metaObject()->className(), c.previewClass) << c.name;
        EXPECT_TRUE(column->previewView()->isVisible()) << c.name;
        // Deleting the row also takes it out of the host's layout, so the next makeRow sizes the
        // host for a single row again.
        delete row;
    }
}

TEST_F(RowTest, RendersEveryKindInBothAppearances)
{
    ClipboardItem code = textItem("SELECT name FROM users -- all\nWHERE id = 'x';");
    code.isCode = true;
    code.setDetectedLanguage(QStringLiteral("sql"));
    ClipboardItem merged = textItem("first\nsecond");
    merged.isMerged = true;
    merged.mergedCount = 2;
    ClipboardItem labelled = textItem("Invoice 2041 paid");
    labelled.setCustomLabel(QStringLiteral("Invoices"));
    labelled.customLabelColor = BoardAccentColor::green;

    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        // Applied before the rows are built, so each of them is created and drawn under the
        // appearance being tested.
        Theme::apply(mode);
        for (const ClipboardItem& item : {textItem("plain"), code, merged, labelled, imageItem(), fileItem()}) {
            ClipboardItemRowView* row = makeRow(item);
            const QImage shot = row->grab().toImage();
            ASSERT_FALSE(shot.isNull());
            // Holds at a device pixel ratio of 1, where the grabbed image has one pixel per widget
            // unit.
            EXPECT_EQ(shot.width(), rowWidth);
            EXPECT_GE(shot.height(), 40);
            // The bounds are wide on purpose of covering all kinds: one line of text and a
            // thumbnail both have to fit between 40 and 160.
            EXPECT_LE(shot.height(), 160);
            // Something is drawn in the content's place.
            const QRect content = row->contentColumn()->geometry().translated(
                row->contentColumn()->parentWidget()->pos());
            // The column's geometry is relative to its parent, so the parent's position was added
            // to get row coordinates. That is enough as long as the parent sits directly in the
            // row; a deeper nesting would need mapTo.
            const QImage part = shot.copy(content);
            // Samples every second pixel in both directions. An area with nothing but its
            // background gives a single colour, while smoothed text or a picture gives many, so
            // more than three means that something was drawn.
            QSet<QRgb> colours;
            for (int y = 0; y < part.height(); y += 2)
                for (int x = 0; x < part.width(); x += 2)
                    colours.insert(part.pixel(x, y));
            EXPECT_GT(colours.size(), 3) << "nothing drawn for " << item.preview.toString().toStdString();
            delete row;
        }
    }
}

TEST_F(RowTest, CodeBlockShowsAtMostThreeLinesAndCutsTheThird)
{
    // Five lines go in and three are shown. The ellipsis is expected at the end of the third line,
    // not on a line of its own, so the count stays at 3.
    ClipboardItem code = textItem("a = 1\nb = 2\nc = 3\nd = 4\ne = 5");
    code.isCode = true;
    code.setDetectedLanguage(QStringLiteral("python"));
    ClipboardItemRowView* row = makeRow(code);
    auto* block = qobject_cast<CodeBlockView*>(row->contentColumn()->previewView());
    ASSERT_TRUE(block);
    const StyledTextLayout& layout = block->label()->textLayout();
    EXPECT_EQ(layout.shownLineCount(), 3);
    EXPECT_TRUE(layout.isTruncated());
    EXPECT_EQ(layout.shownText(), QStringLiteral("a = 1\nb = 2\nc = 3\u2026"));
}

TEST_F(RowTest, InlineCodeSitsOnRoundedBackgrounds)
{
    ClipboardItem html = textItem("Call fetch() then json()");
    // The backticks exist only in the rich preview, not in the content, so the two background
    // shapes below also show that the row draws from the rich preview when there is one.
    html.setRichPreview(QStringLiteral("Call `fetch()` then `json()`"));
    ClipboardItemRowView* row = makeRow(html);
    auto* label = qobject_cast<StyledTextLabel*>(row->contentColumn()->previewView());
    ASSERT_TRUE(label);
    const QList<QRectF> shapes = label->textLayout().backgroundRects();
    ASSERT_EQ(shapes.size(), 2);
    // Both spans are expected on one line in reading order: the shape of fetch() ends before that
    // of json() begins.
    EXPECT_LT(shapes[0].right(), shapes[1].left());

    // The code background is painted where the first shape lies.
    const QImage shot = label->grab().toImage();
    // Takes a point in the middle of the shape's width and 2 pixels above its lower edge, to keep
    // off the glyphs' middle. With a height of 16 that is 16 / 2 - 2 = 6 pixels below the centre.
    const QPoint inside = shapes[0].center().toPoint() + QPoint(0, int(shapes[0].height() / 2) - 2);
    const QColor painted = shot.pixelColor(inside);
    // White and neutral greys have equal red and blue, so more blue than red can only come from a
    // tint.
    EXPECT_GT(painted.blue(), painted.red()) << "no tinted background under the code";
}

// Walks one row through plain, active, plain and selected by changing the same state object and
// setting it again. Parts that don't belong to a look are expected to be null, not merely hidden,
// so the pointers are fetched anew after each setState.
TEST_F(RowTest, EmphasisShowsTheBarAndHidesStatusIcons)
{
    ClipboardItem item = textItem("note");
    item.category = ItemCategory::email;
    ClipboardItemRowState state;
    state.isSuggested = true;
    state.showCategoryBadge = true;
    ClipboardItemRowView* row = makeRow(item, state);

    EXPECT_EQ(row->emphasis(), Emphasis::plain);
    EXPECT_FALSE(row->actionBar());
    ASSERT_TRUE(row->suggestionMark());
    ASSERT_TRUE(row->categoryIcon());
    EXPECT_EQ(row->suggestionMark()->rightPadding(), 0) << "the category follows directly";
    EXPECT_EQ(row->categoryIcon()->toolTip(), "Email");

    // The keyboard highlight alone is enough for the active look. The suggestion and category
    // flags stay set, so the missing icons below are the work of the emphasis and not of the
    // state.
    state.isKeyboardHighlighted = true;
    row->setState(state);
    EXPECT_EQ(row->emphasis(), Emphasis::active);
    ASSERT_TRUE(row->actionBar());
    EXPECT_TRUE(row->actionBar()->isVisible());
    EXPECT_FALSE(row->suggestionMark());
    EXPECT_FALSE(row->categoryIcon());
    EXPECT_TRUE(row->contentColumn()->metadataLine()->isEmphasized());

    state.isKeyboardHighlighted = false;
    // With the category gone the mark is the last icon in its group, so its right padding goes
    // from 0 to 6.
    state.showCategoryBadge = false;
    row->setState(state);
    EXPECT_FALSE(row->actionBar());
    ASSERT_TRUE(row->suggestionMark());
    EXPECT_EQ(row->suggestionMark()->rightPadding(), 6);

    // The suggestion flag is still set here; selection takes over the look and turns the row's
    // marker into a checkmark.
    state.isSelected = true;
    row->setState(state);
    EXPECT_EQ(row->emphasis(), Emphasis::selected);
    EXPECT_TRUE(row->actionBar());
    EXPECT_EQ(row->marker()->marker().kind, ItemRowModel::Marker::Kind::checkmark);
}

TEST_F(RowTest, ActivityShowsInEveryEmphasisBeforeTheBar)
{
    ClipboardItemRowState state;
    state.isProcessing = true;
    state.processingLabel = QStringLiteral("Reading text\u2026");
    ClipboardItemRowView* row = makeRow(textItem("x"), state);
    ASSERT_TRUE(row->activity());
    EXPECT_EQ(row->activityText(), QStringLiteral("Reading text\u2026"));
    state.isSelected = true;
    row->setState(state);
    ASSERT_TRUE(row->activity() && row->actionBar());
    // The two geometries can be compared because both are taken as positions in the same parent;
    // the activity has to end before the bar starts.
    EXPECT_LT(row->activity()->geometry().right(), row->actionBar()->geometry().left());
    state.isProcessing = false;
    row->setState(state);
    EXPECT_FALSE(row->activity());
}

TEST_F(RowTest, ClickChoosesCtrlClickTogglesAndButtonsStayTheirs)
{
    ClipboardItemRowView* row = makeRow(textItem("note"), selected());
    // The spies count over the whole test and are never cleared, so each later check also shows
    // that earlier signals were not sent a second time.
    QSignalSpy select(row, &ClipboardItemRowView::selectRequested);
    QSignalSpy toggle(row, &ClipboardItemRowView::toggleSelectRequested);
    QSignalSpy remove(row, &ClipboardItemRowView::deleteRequested);
    QSignalSpy pin(row, &ClipboardItemRowView::pinRequested);

    const QPoint middle(row->width() / 2, row->height() / 2);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(select.count(), 1);
    QTest::mouseClick(row, Qt::LeftButton, Qt::ControlModifier, middle);
    EXPECT_EQ(toggle.count(), 1);
    // Still 1 from the plain click: a click with Ctrl toggles and must not choose the item as
    // well.
    EXPECT_EQ(select.count(), 1);

    ASSERT_TRUE(row->actionBar());
    ActionButtonView* trash = row->actionBar()->button(RowButton::remove);
    ASSERT_TRUE(trash);
    EXPECT_TRUE(trash->isDestructive());
    EXPECT_EQ(trash->toolTip(), "Remove");
    // A corner of the square, away from the symbol's strokes.
    QTest::mouseClick(trash, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(remove.count(), 1);
    QTest::mouseClick(row->actionBar()->button(RowButton::pin), Qt::LeftButton);
    EXPECT_EQ(pin.count(), 1);
    // A mouse event that a child widget doesn't accept travels on to its parent, so the buttons
    // have to accept theirs or the row would take them as clicks on itself.
    EXPECT_EQ(select.count(), 1) << "a button click is no click on the row";
    EXPECT_EQ(toggle.count(), 1);
}

TEST_F(RowTest, ImageButtonsAskForTheirTools)
{
    ClipboardItem image = imageItem();
    ClipboardItemRowView* row = makeRow(image, selected());
    QSignalSpy background(row, &ClipboardItemRowView::removeBackgroundRequested);
    QSignalSpy extract(row, &ClipboardItemRowView::extractTextRequested);
    QSignalSpy colour(row, &ClipboardItemRowView::pickColorRequested);
    QTest::mouseClick(row->actionBar()->button(RowButton::removeBackground), Qt::LeftButton);
    QTest::mouseClick(row->actionBar()->button(RowButton::extractText), Qt::LeftButton);
    QTest::mouseClick(row->actionBar()->button(RowButton::pickColor), Qt::LeftButton);
    ASSERT_EQ(background.count(), 1);
    // The first argument of the first emission: the signal carries the item's id, so a listener
    // doesn't need the row to know which picture is meant.
    EXPECT_EQ(background.first().first().value<QUuid>(), image.id);
    EXPECT_EQ(extract.count(), 1);
    EXPECT_EQ(colour.count(), 1);
    EXPECT_FALSE(row->actionBar()->button(RowButton::pin)) << "pictures are never pinned";
}

TEST_F(RowTest, HoverWritesTheNavigationStateAndEndsKeyboardUse)
{
    // Gives the navigation state a settings file in the temporary folder instead of the user's own
    // settings.
    UserDefaults defaults(QDir::temp().filePath(QStringLiteral("rows-nav.json")));
    PickerNavState nav(defaults);
    ClipboardItemRowView* first = makeRow(textItem("one"));
    ClipboardItemRowView* second = makeRow(textItem("two"));
    // Both rows write to one navigation state, so the id it holds depends on the order in which
    // their enter and leave events arrive.
    first->setNavState(&nav);
    second->setNavState(&nav);

    hover(first, true);
    EXPECT_EQ(nav.hoveredId(), first->item().id);
    EXPECT_FALSE(nav.isUsingKeyboard());
    EXPECT_TRUE(first->actionBar());

    // Switched on again first, so that the false expected after the second hover can only come
    // from that hover.
    nav.setUsingKeyboard(true);
    hover(second, true);
    EXPECT_EQ(nav.hoveredId(), second->item().id);
    EXPECT_FALSE(nav.isUsingKeyboard()) << "hovering ends keyboard navigation";

    // The first row's leave comes last: it wins.
    hover(first, false);
    EXPECT_EQ(nav.hoveredId(), std::nullopt);
    EXPECT_FALSE(first->actionBar());
}

TEST_F(RowTest, HoverLightsTheLinkLine)
{
    ClipboardItemRowView* row = makeRow(textItem("https://example.org/page"));
    // The pointer is kept through the hovers and the setState at the end, so the row must update
    // its preview widget in place; rebuilding it there would leave this pointer dangling.
    auto* link = qobject_cast<LinkLineView*>(row->contentColumn()->previewView());
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->isActive());
    hover(row, true);
    EXPECT_TRUE(link->isActive());
    hover(row, false);
    EXPECT_FALSE(link->isActive());
    // The pointer has already left, so this shows that selection alone lights the link too.
    row->setState(selected());
    EXPECT_TRUE(link->isActive());
}

TEST_F(RowTest, LabelChipOpensTheEditorOnADoubleClickOnly)
{
    ClipboardItem item = textItem("Invoice 2041");
    item.setCustomLabel(QStringLiteral("Invoices"));
    ClipboardItemRowView* row = makeRow(item);
    QSignalSpy editor(row, &ClipboardItemRowView::labelEditorRequested);
    QSignalSpy select(row, &ClipboardItemRowView::selectRequested);
    auto* chip = qobject_cast<LabelChipView*>(row->contentColumn()->labelChip());
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->toolTip(), "Invoices");

    // A single click on the chip is swallowed: it neither opens the editor nor reaches the row as
    // a choice.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(editor.count(), 0);
    EXPECT_EQ(select.count(), 0) << "the first click of a double click must not paste";
    QTest::mouseDClick(chip, Qt::LeftButton);
    // Exactly one request for the whole double click, carrying the item's id and its current label
    // for the editor to start from.
    ASSERT_EQ(editor.count(), 1);
    EXPECT_EQ(editor.first().at(0).value<QUuid>(), item.id);
    EXPECT_EQ(editor.first().at(1).toString(), "Invoices");
}

TEST_F(RowTest, LongLabelIsCutWithAnEllipsis)
{
    ClipboardItem item = textItem("x");
    // 200 letters are far wider than a row of 600 pixels, so the chip has to shorten its text
    // instead of growing past the row.
    item.setCustomLabel(QString(200, QLatin1Char('L')));
    ClipboardItemRowView* row = makeRow(item);
    auto* chip = qobject_cast<LabelChipView*>(row->contentColumn()->labelChip());
    ASSERT_TRUE(chip);
    EXPECT_LE(chip->width(), row->width());
    EXPECT_TRUE(chip->shownLabel().endsWith(QStringLiteral("\u2026")));
}

TEST_F(RowTest, MetadataShowsTheIconOnlyWhenFound)
{
    ClipboardItemRowView* withIcon = makeRow(textItem("a"));
    EXPECT_TRUE(withIcon->contentColumn()->metadataLine()->hasAppIcon());
    ClipboardItem other = textItem("b");
    other.sourceApp = QStringLiteral("Unknown App");
    ClipboardItemRowView* without = makeRow(other);
    EXPECT_FALSE(without->contentColumn()->metadataLine()->hasAppIcon());
    // The line is made of application, window title and age; the title and the 300 seconds come
    // from textItem. A missing icon takes nothing away from the text.
    EXPECT_EQ(without->contentColumn()->metadataLine()->line().text(),
              QStringLiteral("Unknown App \u2014 ~/src \u00B7 5 min"));
}

TEST_F(RowTest, StatusLinesTickWhileInFlightAndOfferTheSettingsOnError)
{
    ClipboardItem waiting = textItem("Bonjour");
    // The marker stands in the target language field while a translation is under way. Together
    // with the start time it gives the line its ticking state and its count of seconds.
    waiting.setTranslationTargetLanguage(ClipboardItem::inFlightMarker());
    waiting.setTranslationStartedAt(testClock().now());
    ClipboardItemRowState state;
    state.showTranslation = true;
    ClipboardItemRowView* row = makeRow(waiting, state);
    std::optional<QUuid> active;
    // The lambda captures active by reference, so assigning it later changes what the line reads
    // at its next refresh. While it is empty the item counts as queued; once it holds the item's
    // id the line reports it as being translated.
    row->setActiveTranslationSource([&active] { return active; });

    StatusLineView* line = row->contentColumn()->translationLine();
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->isTicking());
    EXPECT_EQ(line->shownText(), QStringLiteral("Waiting in queue\u2026 0s"));
    // The clock advances in milliseconds: 12'000 on top of the start time is shown as 12s.
    testClock().advance(12'000);
    active = waiting.id;
    // Refreshed by hand, so that the test doesn't have to wait for the line's own tick.
    line->refresh();
    EXPECT_EQ(line->shownText(), QStringLiteral("Translating long text\u2026 12s"));
    // Puts the shared clock back for the tests that follow.
    testClock().set(now);
    EXPECT_FALSE(row->contentColumn()->transformLine()->isVisible());
    EXPECT_FALSE(row->contentColumn()->transformLine()->isTicking());

    ClipboardItem failed = textItem("Hallo");
    failed.setTranslationError(QStringLiteral("Translation isn't available for this language pair."));
    row->setItem(failed);
    // Fetched again because the row has a new item. With an error in place of the marker there is
    // nothing left to count, so the ticking has to stop.
    line = row->contentColumn()->translationLine();
    EXPECT_FALSE(line->isTicking());
    QSignalSpy settings(row, &ClipboardItemRowView::openTranslationSettingsRequested);
    auto* settingsButton = line->findChild<AccentTextButton*>();
    ASSERT_TRUE(settingsButton);
    EXPECT_EQ(settingsButton->toolTip(), StatusLine::settingsButtonToolTip());
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    EXPECT_EQ(settings.count(), 1);

    // The item still has its error; the state's flag alone decides whether the line is shown.
    state.showTranslation = false;
    row->setState(state);
    EXPECT_FALSE(row->contentColumn()->translationLine()->isVisible());
}

// The bar of buttons comes with the pointer; what the row's content offers
// to click (the translation error's settings button, the label chip) stays
// where it was drawn, so that a click aimed at it before the bar came still
// lands on it.
TEST_F(RowTest, ControlsInTheContentKeepTheirPlaceWhenTheRowLightsUp)
{
    // A long text, a label, a category, a suggestion and an error are put together so that the
    // arriving bar has as much as possible to push aside.
    ClipboardItem item = textItem(QStringLiteral("Guten Morgen, wie geht es dir heute? Ich hoffe, die Reise war gut "
                                                 "und das Wetter hat mitgespielt, trotz der Vorhersage."));
    item.setCustomLabel(QStringLiteral("Travel"));
    item.category = ItemCategory::email;
    item.setTranslationError(QStringLiteral("Translation isn't available for this language pair."));
    ClipboardItemRowState state;
    state.showTranslation = true;
    state.showCategoryBadge = true;
    state.isSuggested = true;
    ClipboardItemRowView* row = makeRow(item, state);
    // The list gives a row the height of its taller look.
    row->setFixedHeight(row->height() + 40);
    QCoreApplication::processEvents();

    const auto placeOf = [row](const char* name, const QWidget* part) {
        // Mapped to the row and not to the direct parent, so that a shift of any container in
        // between shows up as well. As text, such as "chip at 12,9 60x18", a mismatch names the
        // part and its numbers in the failure message.
        const QPoint at = part->mapTo(row, QPoint(0, 0));
        return QStringLiteral("%1 at %2,%3 %4x%5")
            .arg(QLatin1String(name))
            .arg(at.x())
            .arg(at.y())
            .arg(part->width())
            .arg(part->height())
            .toStdString();
    };
    const auto places = [&] {
        // Both parts are looked up on every call, so the check still works if a state change
        // replaces the widgets. A missing one fails the test and gives an empty list instead of a
        // null dereference.
        const auto* settings = row->findChild<AccentTextButton*>();
        const auto* chip = row->findChild<LabelChipView*>();
        EXPECT_TRUE(settings && chip);
        return settings && chip ? std::vector<std::string>{placeOf("settings", settings), placeOf("chip", chip)}
                                : std::vector<std::string>{};
    };
    ASSERT_FALSE(row->actionBar());
    // The reference places, taken while there is no bar.
    const std::vector<std::string> plain = places();

    // The three ways in which a row lights up. The hovered case leaves the state as it is, because
    // hovering is not part of the state and goes through setHovered.
    for (const auto& [what, lit] : {std::pair{"hovered", rowState([&](ClipboardItemRowState& s) { s = state; })},
                                    std::pair{"keyboard", rowState([&](ClipboardItemRowState& s) {
                                                  s = state;
                                                  s.isKeyboardHighlighted = true;
                                              })},
                                    std::pair{"selected", rowState([&](ClipboardItemRowState& s) {
                                                  s = state;
                                                  s.isSelected = true;
                                              })}}) {
        SCOPED_TRACE(what);
        row->setState(lit);
        // Compared through string_view, since what is a plain character pointer and == on two
        // pointers would compare addresses.
        row->setHovered(std::string_view(what) == "hovered");
        QCoreApplication::processEvents();
        ASSERT_TRUE(row->actionBar());
        EXPECT_EQ(places(), plain);
        // State and hover are both reset, so that each pass starts from the plain look; this also
        // checks that nothing stays shifted after the bar has gone.
        row->setState(state);
        row->setHovered(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(places(), plain) << "back where it was";
    }
}

TEST_F(RowTest, RowHeightsFollowTheKind)
{
    // Both rows stay in the host, and the text row's height is read only after the second makeRow
    // has resized the host for the two together.
    ClipboardItemRowView* text = makeRow(textItem("a"));
    ClipboardItemRowView* image = makeRow(imageItem());
    EXPECT_EQ(text->layout()->contentsMargins().top(), 9);
    EXPECT_EQ(image->layout()->contentsMargins().top(), 10);
    EXPECT_GT(image->height(), text->height());
    EXPECT_GE(image->contentColumn()->previewView()->height(), 80);
}

// Writes one row of each kind to QUORVANE_ROW_SHOTS (a folder) when set,
// for looking at the rows by eye.
TEST_F(RowTest, Gallery)
{
    // Unset in an ordinary run, which skips the test; nothing is written to disk unless the
    // variable names a folder.
    const QString folder = qEnvironmentVariable("QUORVANE_ROW_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set QUORVANE_ROW_SHOTS to a folder to write the row gallery";
    QDir().mkpath(folder);

    ClipboardItem code = textItem("def greet(name):\n    # say hello\n    return f\"Hello, {name}!\"\nprint(greet('you'))");
    code.isCode = true;
    code.setDetectedLanguage(QStringLiteral("python"));
    ClipboardItem markdown = textItem("## Release notes\nFixed a **crash** in `sync` when [offline](https://x.y)");
    markdown.isMarkdown = true;
    markdown.sourceApp = QStringLiteral("Editor");
    ClipboardItem link = textItem("https://example.org/articles/clipboard-managers");
    link.sourceApp = QStringLiteral("Browser");
    link.sourceWindowTitle = QStringLiteral("Reading list");
    ClipboardItem html = textItem("Call fetch() and then response.json() — see https://developer.example/fetch");
    html.setRichPreview(QStringLiteral("Call `fetch()` and then `response.json()` — see https://developer.example/fetch"));
    html.setSourceContextBefore(QStringLiteral("To load data,"));
    html.setSourceContextAfter(QStringLiteral("in the handler."));
    ClipboardItem merged = textItem("First paragraph\nSecond paragraph\nThird");
    merged.isMerged = true;
    merged.mergedCount = 3;
    ClipboardItem labelled = textItem("Invoice 2041 — paid on 3 March");
    labelled.setCustomLabel(QStringLiteral("Invoices"));
    labelled.customLabelColor = BoardAccentColor::green;
    labelled.category = ItemCategory::date;
    ClipboardItem plain = textItem("Meet at the station at half past six, bring the tickets");
    ClipboardItem failed = textItem("Guten Morgen, wie geht es dir heute? Ich hoffe, die Reise war gut.");
    failed.setTranslationError(QStringLiteral("Translation isn't available for this language pair."));

    struct Shown {
        ClipboardItem item;
        ClipboardItemRowState state;
    };
    using S = ClipboardItemRowState;
    // Puts the kinds next to varied states: keyboard highlight, a place in a multiple selection,
    // processing, badges, and an error both plain and lit.
    const QList<Shown> rows{
        {plain, rowState([](S& s) { s.index = 0; })},
        {code, rowState([](S& s) { s.index = 1; })},
        {markdown, rowState([](S& s) { s.index = 2; s.isKeyboardHighlighted = true; })},
        {link, rowState([](S& s) { s.index = 3; })},
        {html, rowState([](S& s) { s.index = 4; })},
        {imageItem(), rowState([](S& s) {
             s.index = 5;
             s.isSelected = s.isMultiSelectMode = true;
             s.selectionOrder = 2;
         })},
        {fileItem(), rowState([](S& s) { s.index = 6; })},
        {merged, rowState([](S& s) { s.index = 7; s.isProcessing = true; })},
        {labelled, rowState([](S& s) { s.index = 9; s.showCategoryBadge = s.isSuggested = true; })},
        // The same row plain and lit: its error box's button stays put.
        {failed, rowState([](S& s) { s.index = 10; s.showTranslation = true; })},
        {failed, rowState([](S& s) { s.index = 11; s.showTranslation = s.isKeyboardHighlighted = true; })},
    };
    for (const Appearance mode : {Appearance::light, Appearance::dark}) {
        Theme::apply(mode);
        // A new sheet for each appearance, so its rows are built under the theme just applied;
        // they are its children and are destroyed with it at the end of the pass.
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, Theme::windowBackground());
        sheet.setPalette(palette);
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(4);
        for (const Shown& shown : rows) {
            // Built here and not by makeRow, which would put the row into the fixture's host; the
            // clock and icon lookup therefore have to be set again.
            auto* row = new ClipboardItemRowView(shown.item, shown.state, allFeatures(), &sheet);
            row->setClock(&testClock());
            row->setAppIconLookup(fakeIcon);
            column->addWidget(row);
        }
        // The width of 620 is the rows' usual 600 plus the margins of 10 on either side. The
        // height of 100 is provisional and is replaced, as in makeRow, once the layout knows its
        // width.
        sheet.resize(620, 100);
        sheet.show();
        QCoreApplication::processEvents();
        sheet.resize(620, column->totalHeightForWidth(620));
        QCoreApplication::processEvents();
        const QString file =
            QDir(folder).filePath(mode == Appearance::dark ? "rows-dark.png" : "rows-light.png");
        // save returns false when the file can't be written, so a bad folder fails the test
        // instead of passing silently.
        ASSERT_TRUE(sheet.grab().save(file));
    }
}

} // namespace

namespace {

TEST_F(RowTest, ActionButtonLightsWhileHovered)
{
    ActionButtonView plain(QStringLiteral("eye.fill"), Theme::metadataText());
    ActionButtonView destructive(QStringLiteral("trash.fill"), Theme::danger(), 0, 12, true);
    EXPECT_EQ(plain.size(), QSize(28, 28));
    EXPECT_EQ(plain.hoverFill(), Theme::windowBackground());
    QColor faintRed = Theme::danger();
    // The expected fill is the danger colour at 15 percent opacity. QColor compares its stored
    // alpha too, so the button has to use the same base colour and the same fraction.
    faintRed.setAlphaF(0.15);
    EXPECT_EQ(destructive.hoverFill(), faintRed);

    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    // Sent directly, because the button has no parent and is never shown, so no pointer could
    // reach it.
    QCoreApplication::sendEvent(&destructive, &enter);
    EXPECT_TRUE(destructive.isHovered());
    // The hovered flag changes at once, but the fill level gets there gradually and has to be
    // waited for. The comparison is exact, so the level must end on 1.0 itself and, after the
    // leave, on 0.0.
    EXPECT_TRUE(test::waitUntil([&] { return destructive.fillLevel() == 1.0; }, 30000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&destructive, &leave);
    EXPECT_FALSE(destructive.isHovered());
    EXPECT_TRUE(test::waitUntil([&] { return destructive.fillLevel() == 0.0; }, 30000));
}

} // namespace
