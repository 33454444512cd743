// The label editor card over a stand-in picker: what it opens with, the
// length cut, the colour choice, how it saves and cancels, and where the
// keyboard goes.
#include "TestEnvironment.h"
#include "picker/AccentColorPicker.h"
#include "picker/AccentColorSwatch.h"
#include "ui/DialogButton.h"
#include "picker/LabelEditorDialog.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::test;

using Color = std::optional<BoardAccentColor>;

namespace {

// A man, a woman and a girl joined into one family: five code points,
// eight UTF-16 units, one character.
const QString kFamily = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");

// The dialog covers its host the way it covers the picker.
class LabelEditorDialogTest : public ::testing::Test {
protected:
    // Shows the host with the dialog over it and waits until the window is active, without which
    // no widget could get the keyboard. Meant to be called once in a test: a second call would put
    // another dialog over the first and move m_dialog and both spies to it.
    LabelEditorDialog& open(const QString& text = {}, Color color = std::nullopt, QSize size = {600, 480})
    {
        // Like the picker window, which takes the keyboard for its list:
        // a click that nothing beneath takes would end with it.
        m_host.setFocusPolicy(Qt::StrongFocus);
        // Resized before the dialog copies the host's rectangle, since no layout sizes the dialog.
        m_host.resize(size);
        m_dialog = new LabelEditorDialog(text, color, &m_host);
        m_dialog->setGeometry(m_host.rect());
        // Both spies listen before the window is shown, so a signal sent during showing would be
        // counted too.
        m_saved = std::make_unique<QSignalSpy>(m_dialog, &LabelEditorDialog::saved);
        m_cancelled = std::make_unique<QSignalSpy>(m_dialog, &LabelEditorDialog::cancelled);
        m_host.show();
        m_host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_host, 30000));
        return *m_dialog;
    }
    // Waits for the focus but does not set it: the dialog has to move the keyboard into its field
    // by itself. Tests call this before typing, so that a late focus change cannot disturb their
    // keys.
    void focusField()
    {
        EXPECT_TRUE(waitUntil([this] { return m_dialog->field()->hasFocus(); }));
    }
    // At the centre unless told.
    static void click(QWidget* widget, QPoint at = {})
    {
        // QTest takes a null point for the centre, and QPoint(0, 0) is null as well, so the top
        // left pixel cannot be clicked through this helper.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
    }
    void clickSwatch(Color color) { click(m_dialog->colorPicker()->swatch(color)); }
    // Reads the ring from the swatches themselves, independently of colorDraft(). The count
    // matters because an empty result could mean either that "No color" is checked or that nothing
    // is.
    Color checkedSwatch() const
    {
        Color found;
        int checked = 0;
        for (Color c : choices())
            if (m_dialog->colorPicker()->swatch(c)->isChecked()) {
                found = c;
                ++checked;
            }
        EXPECT_EQ(checked, 1) << "exactly one swatch wears the ring";
        return found;
    }
    // The empty choice comes first, then the colours as allBoardAccentColors() lists them; the
    // test of the swatch names relies on this order.
    static QList<Color> choices()
    {
        QList<Color> all{std::nullopt};
        for (BoardAccentColor c : allBoardAccentColors())
            all.append(c);
        return all;
    }
    // The one saved() so far.
    std::pair<QString, Color> savedOnce() const
    {
        // The expectation does not end the test, so the empty list is caught below before first()
        // would be called on it.
        EXPECT_EQ(m_saved->count(), 1);
        if (m_saved->isEmpty())
            return {};
        const QList<QVariant> args = m_saved->first();
        // value<Color>() gives an empty colour if the variant holds a type it cannot convert, so
        // saved() has to carry the optional itself.
        return {args.at(0).toString(), args.at(1).value<Color>()};
    }

    // Owns the dialog as its parent. Declared before the spies and so destroyed after them: they
    // are gone by the time the dialog is deleted.
    QWidget m_host;
    // Null until open(); deleted by m_host, not by the fixture.
    LabelEditorDialog* m_dialog = nullptr;
    std::unique_ptr<QSignalSpy> m_saved;
    std::unique_ptr<QSignalSpy> m_cancelled;
};

// --- Opening -------------------------------------------------------------------

struct OpeningCase {
    const char* text;
    // Both the colour passed in and the one expected in the draft and on the ring.
    Color color;
    const char* title;
};

void PrintTo(const OpeningCase& c, std::ostream* out)
{
    *out << '"' << c.text << "\" -> " << c.title;
}

// Uses WithParamInterface because the fixture already derives from testing::Test; TestWithParam
// would bring in a second Test base.
class LabelEditorOpening : public LabelEditorDialogTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(LabelEditorOpening, TitleFieldAndRingFollowTheItemsLabel)
{
    const OpeningCase& c = GetParam();
    LabelEditorDialog& dialog = open(QString::fromUtf8(c.text), c.color);
    EXPECT_EQ(dialog.titleLabel()->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(dialog.field()->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(dialog.field()->placeholderText(), QStringLiteral("e.g. PRODUCTION key — handle with care"));
    EXPECT_EQ(dialog.colorDraft(), c.color);
    EXPECT_EQ(checkedSwatch(), c.color);
}

// The title depends on the text alone: a colour without text still reads "Add label", while a
// single blank already counts as a label to edit.
INSTANTIATE_TEST_SUITE_P(Cases, LabelEditorOpening,
                         ::testing::Values(OpeningCase{"", std::nullopt, "Add label"},
                                           OpeningCase{"", BoardAccentColor::green, "Add label"},
                                           OpeningCase{"PRODUCTION key", std::nullopt, "Edit label"},
                                           OpeningCase{" ", BoardAccentColor::red, "Edit label"}));

TEST_F(LabelEditorDialogTest, TheSwatchesComeInDeclaredOrderNamedForTheUser)
{
    open();
    const QStringList expected{"No color", "Blue", "Purple", "Pink", "Red", "Orange", "Yellow", "Green", "Teal"};
    QStringList tips;
    // Starts at -1 so that a first swatch at x = 0 passes; from then on each must stand strictly
    // to the right of the one before.
    int lastX = -1;
    for (Color c : choices()) {
        AccentColorSwatch* swatch = m_dialog->colorPicker()->swatch(c);
        EXPECT_GT(swatch->x(), lastX);
        lastX = swatch->x();
        EXPECT_EQ(swatch->toolTip(), swatch->accessibleName());
        tips << swatch->toolTip();
    }
    EXPECT_EQ(tips, expected);
}

TEST_F(LabelEditorDialogTest, TheFieldTakesTheKeyboardOnceShown)
{
    // This field has the host's focus before the dialog exists, so the dialog must take the
    // keyboard away from it rather than find it free.
    QWidget* other = new QLineEdit(&m_host);
    other->setFocus();
    open();
    focusField();
    EXPECT_FALSE(other->hasFocus());
}

struct CardCase {
    QSize area;
    int width;
};

void PrintTo(const CardCase& c, std::ostream* out)
{
    *out << c.area.width() << 'x' << c.area.height();
}

class LabelEditorCard : public LabelEditorDialogTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(LabelEditorCard, IsCentredAtMost420WideAnd24InFromTheEdges)
{
    const CardCase& c = GetParam();
    LabelEditorDialog& dialog = open({}, std::nullopt, c.area);
    const QRect card = dialog.card()->geometry();
    EXPECT_EQ(card.width(), c.width);
    // One pixel of play, because QRect::center() rounds when a side has an even length.
    EXPECT_NEAR(card.center().x(), dialog.rect().center().x(), 1);
    EXPECT_NEAR(card.center().y(), dialog.rect().center().y(), 1);
    // The card's rect is in its own coordinates, so this holds only while the Save button is a
    // direct child of the card.
    EXPECT_TRUE(dialog.card()->rect().contains(dialog.saveButton()->geometry().bottomRight()))
        << "the wrapped help text leaves room for every row";
}

// The width is the smaller of 420 and the area's width less 24 on both sides. 468 - 48 = 420 is
// the narrowest area with a full card; 300 - 48 leaves 252.
INSTANTIATE_TEST_SUITE_P(Cases, LabelEditorCard,
                         ::testing::Values(CardCase{{600, 480}, 420}, CardCase{{468, 480}, 420},
                                           CardCase{{300, 480}, 252}));

// --- Length cut ----------------------------------------------------------------

struct CutCase {
    const char* name;
    QString pasted;
    QString kept;
};

void PrintTo(const CutCase& c, std::ostream* out)
{
    *out << c.name;
}

class LabelEditorCut : public LabelEditorDialogTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LabelEditorCut, LeavesAtMost80Characters)
{
    const CutCase& c = GetParam();
    LabelEditorDialog& dialog = open();
    focusField();
    // Inserts at the caret in one step, as a paste does, so the cut has to cope with many
    // characters too many at once.
    dialog.field()->insert(c.pasted);
    EXPECT_EQ(dialog.draft(), c.kept);
    EXPECT_EQ(dialog.field()->text(), c.kept);
}

// Characters are counted as the user sees them: 80 families are 640 UTF-16 units and all stay, and
// of 81 the last goes whole. After 79 letters the family is the 80th character and the "b" falls
// away. The blanks case pastes 90 characters, of which 26 * 3 = 78 and then " a" remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelEditorCut,
    ::testing::Values(CutCase{"exactly80", QString(80, u'a'), QString(80, u'a')},
                      CutCase{"one over", QString(81, u'a'), QString(80, u'a')},
                      CutCase{"emoji is one character", QString(79, u'a') + kFamily + u'b', QString(79, u'a') + kFamily},
                      CutCase{"eighty emoji stay", kFamily.repeated(80), kFamily.repeated(80)},
                      CutCase{"emoji never split", kFamily.repeated(81), kFamily.repeated(80)},
                      CutCase{"line breaks and blanks count, not filtered", QString(" a\n").repeated(30),
                              QString(" a\n").repeated(26) + QStringLiteral(" a")}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in a case name, so blanks become
        // underscores and the comma is dropped.
        QString name = QString::fromUtf8(info.param.name);
        name.replace(u' ', u'_').remove(u',');
        return name.toStdString();
    });

TEST_F(LabelEditorDialogTest, TypingPastTheLimitKeepsTheFirst80)
{
    // Room for two more: "a" and "b" fill it, and "c" and "d" change nothing.
    LabelEditorDialog& dialog = open(QString(78, u'x'));
    focusField();
    QTest::keyClicks(dialog.field(), QStringLiteral("abcd"));
    EXPECT_EQ(dialog.draft(), QString(78, u'x') + QStringLiteral("ab"));
}

TEST_F(LabelEditorDialogTest, APasteInTheMiddleKeepsTheStartAndTheCaretWithinTheText)
{
    // Already 80 long, so the two pasted letters make 82 and the last two "y" go, not the paste.
    // The caret must stay behind the paste at 40 + 2 = 42; replacing the field's text with
    // setText() would by itself send it to the end.
    LabelEditorDialog& dialog = open(QString(40, u'x') + QString(40, u'y'));
    focusField();
    dialog.field()->setCursorPosition(40);
    dialog.field()->insert(QStringLiteral("ZZ"));
    EXPECT_EQ(dialog.draft(), QString(40, u'x') + QStringLiteral("ZZ") + QString(38, u'y'));
    EXPECT_EQ(dialog.field()->cursorPosition(), 42);
}

// --- Colour --------------------------------------------------------------------

struct ColorCase {
    const char* name;
    Color initial;
    QList<Color> clicks;
    Color result;
};

void PrintTo(const ColorCase& c, std::ostream* out)
{
    *out << c.name;
}

class LabelEditorColor : public LabelEditorDialogTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(LabelEditorColor, AClickChoosesAndASecondClickTakesBack)
{
    const ColorCase& c = GetParam();
    // The text plays no part here; the clicks start from the case's initial colour.
    open(QStringLiteral("key"), c.initial);
    for (Color clicked : c.clicks)
        clickSwatch(clicked);
    EXPECT_EQ(m_dialog->colorDraft(), c.result);
    EXPECT_EQ(checkedSwatch(), c.result);
}

// A click on the chosen colour goes back to none, whether that colour was clicked before or came
// with the item. "No color" does not toggle: a second click on it leaves it checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelEditorColor,
    ::testing::Values(ColorCase{"choose", std::nullopt, {BoardAccentColor::teal}, BoardAccentColor::teal},
                      ColorCase{"switch", BoardAccentColor::blue, {BoardAccentColor::pink}, BoardAccentColor::pink},
                      ColorCase{"second click clears", std::nullopt,
                                {BoardAccentColor::red, BoardAccentColor::red}, std::nullopt},
                      ColorCase{"click on the initial colour clears", BoardAccentColor::yellow,
                                {BoardAccentColor::yellow}, std::nullopt},
                      ColorCase{"third click chooses again", std::nullopt,
                                {BoardAccentColor::red, BoardAccentColor::red, BoardAccentColor::red},
                                BoardAccentColor::red},
                      ColorCase{"no color clears", BoardAccentColor::orange, {std::nullopt}, std::nullopt},
                      ColorCase{"no color twice stays none", std::nullopt, {std::nullopt, std::nullopt},
                                std::nullopt}),
    [](const auto& info) {
        QString name = QString::fromUtf8(info.param.name);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

TEST_F(LabelEditorDialogTest, ASwatchAnswersOnlyInsideItsCircleAndLeavesTheFieldFocused)
{
    open();
    focusField();
    AccentColorSwatch* blue = m_dialog->colorPicker()->swatch(BoardAccentColor::blue);
    // Just inside the widget's rectangle, so the swatch itself has to turn the click down by its
    // shape.
    click(blue, QPoint(1, 1));
    EXPECT_EQ(m_dialog->colorDraft(), std::nullopt) << "the corner lies outside the circle";
    click(blue);
    EXPECT_EQ(m_dialog->colorDraft(), BoardAccentColor::blue);
    EXPECT_TRUE(m_dialog->field()->hasFocus());
}

TEST_F(LabelEditorDialogTest, AfterASwatchTypingGoesOnInTheFieldAndReturnSaves)
{
    open();
    focusField();
    QTest::keyClicks(m_dialog->field(), QStringLiteral("de"));
    clickSwatch(BoardAccentColor::orange);
    ASSERT_TRUE(m_dialog->field()->hasFocus()) << "the picker beneath must not take the keyboard";
    // Keys go to whichever widget has the focus, as real typing does; sent to the field directly,
    // they would arrive even if the swatch had taken the keyboard.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ploy"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(savedOnce(), std::make_pair(QStringLiteral("deploy"), Color(BoardAccentColor::orange)));
}

// To a screen reader the swatches are radio buttons of one group: its
// toggle chooses one, exactly one stays checked, and "No color" takes the
// colour back.
TEST_F(LabelEditorDialogTest, AScreenReadersToggleChoosesTheSwatchAsARadioButton)
{
    open(QStringLiteral("key"), BoardAccentColor::blue);
    // Plays the screen reader: looks up the swatch's accessible interface and runs its first
    // action. The assertions inside leave only this lambda, so the expectations after a call still
    // run.
    const auto toggle = [this](Color color) {
        QAccessibleInterface* swatch = QAccessible::queryAccessibleInterface(m_dialog->colorPicker()->swatch(color));
        ASSERT_NE(swatch, nullptr);
        EXPECT_EQ(swatch->role(), QAccessible::RadioButton);
        ASSERT_NE(swatch->actionInterface(), nullptr);
        const QStringList actions = swatch->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        swatch->actionInterface()->doAction(actions.first());
    };
    toggle(BoardAccentColor::red);
    EXPECT_EQ(m_dialog->colorDraft(), BoardAccentColor::red);
    EXPECT_EQ(checkedSwatch(), Color(BoardAccentColor::red));
    // Here the path differs from the mouse, where a second click on the same colour would clear
    // it.
    toggle(BoardAccentColor::red);
    EXPECT_EQ(m_dialog->colorDraft(), BoardAccentColor::red) << "a radio button stays chosen";
    EXPECT_EQ(checkedSwatch(), Color(BoardAccentColor::red));
    toggle(std::nullopt);
    EXPECT_EQ(m_dialog->colorDraft(), std::nullopt);
    EXPECT_EQ(checkedSwatch(), Color());
}

// --- Save ----------------------------------------------------------------------

TEST_F(LabelEditorDialogTest, ReturnInAnEmptyFieldSavesTheEmptyTextWithTheColour)
{
    open(QStringLiteral("old"), BoardAccentColor::purple);
    focusField();
    // Emptying the text leaves the colour draft alone, so the saved pair is an empty text with
    // purple.
    m_dialog->field()->clear();
    QTest::keyClick(m_dialog->field(), Qt::Key_Return);
    EXPECT_EQ(savedOnce(), std::make_pair(QString(), Color(BoardAccentColor::purple)));
    EXPECT_EQ(m_cancelled->count(), 0);
}

TEST_F(LabelEditorDialogTest, BlanksAndTheChosenColourReachSavedUntouched)
{
    open();
    focusField();
    // Blanks at both ends, so that trimming anywhere between the field and the signal would show.
    QTest::keyClicks(m_dialog->field(), QStringLiteral("  two words   "));
    clickSwatch(BoardAccentColor::green);
    click(m_dialog->saveButton());
    EXPECT_EQ(savedOnce(), std::make_pair(QStringLiteral("  two words   "), Color(BoardAccentColor::green)));
}

TEST_F(LabelEditorDialogTest, ReturnSavesWhileTheFieldDoesNotHaveTheKeyboard)
{
    open(QStringLiteral("key"));
    focusField();
    // Moves the focus to the dialog itself, so the key reaches its own handling without passing
    // through the field.
    m_dialog->setFocus();
    // The keypad's Enter is a different key from Return and carries a modifier; saving must accept
    // both forms.
    QTest::keyClick(m_dialog, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(savedOnce(), std::make_pair(QStringLiteral("key"), Color()));
}

TEST_F(LabelEditorDialogTest, TheDialogStaysAfterSavingOrCancelling)
{
    open(QStringLiteral("key"));
    // Saving does not lock the dialog either: the cancel after it still sends its own signal, so
    // an owner that keeps the dialog open can receive both.
    click(m_dialog->saveButton());
    click(m_dialog->cancelButton());
    EXPECT_TRUE(m_dialog->isVisible()) << "closing is the owner's";
    EXPECT_EQ(m_saved->count(), 1);
    EXPECT_EQ(m_cancelled->count(), 1);
}

// --- Cancel --------------------------------------------------------------------

TEST_F(LabelEditorDialogTest, CancelAndABackdropClickCancelWhileClicksOnTheCardDoNot)
{
    LabelEditorDialog& dialog = open(QStringLiteral("key"));
    // In the dialog's coordinates, so its edges can be used for clicks sent to the dialog.
    const QRect card = dialog.card()->geometry();

    click(dialog.card(), QPoint(5, 5));
    click(dialog.titleLabel());
    // Sent to the dialog although the point lies inside the card, as happens when a click on the
    // padding is passed up. The dialog therefore has to compare the position with the card's
    // rectangle.
    click(&dialog, QPoint(card.center().x(), card.bottom() - 2));
    EXPECT_EQ(m_cancelled->count(), 0) << "the card and its padding are not the backdrop";

    click(dialog.cancelButton());
    EXPECT_EQ(m_cancelled->count(), 1);
    // Once just below the card and once in the far corner: two more cancels on top of the button's
    // one make three.
    click(&dialog, QPoint(card.center().x(), card.bottom() + 4));
    click(&dialog, QPoint(3, 3));
    EXPECT_EQ(m_cancelled->count(), 3);
    EXPECT_EQ(m_saved->count(), 0);
}

TEST_F(LabelEditorDialogTest, ADragFromTheCardOntoTheBackdropIsNoClick)
{
    LabelEditorDialog& dialog = open();
    const QRect card = dialog.card()->geometry();
    // Both events go to the dialog, the press inside the card's rectangle and the release outside
    // it. Where the release lands must not decide alone, or selecting text with a sloppy drag
    // could discard the draft.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, card.center());
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(m_cancelled->count(), 0);
}

TEST_F(LabelEditorDialogTest, EscapeCancelsOnlyWhileTheFieldDoesNotHaveTheKeyboard)
{
    open(QStringLiteral("key"));
    focusField();
    QTest::keyClick(m_dialog->field(), Qt::Key_Escape);
    EXPECT_EQ(m_cancelled->count(), 0) << "in the field Escape belongs to the picker";

    // The same key with the focus on the dialog itself now cancels; only the focus has changed.
    m_dialog->setFocus();
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    EXPECT_EQ(m_cancelled->count(), 1);
    EXPECT_EQ(m_saved->count(), 0);
}

TEST_F(LabelEditorDialogTest, ReturnOnAButtonWithTheKeyboardPressesThatButton)
{
    open(QStringLiteral("key"));
    focusField();
    // Tab goes from the field straight to Cancel and from there to Save, with no stop at the
    // swatches.
    QTest::keyClick(m_dialog->field(), Qt::Key_Tab);
    ASSERT_TRUE(m_dialog->cancelButton()->hasFocus());
    QTest::keyClick(m_dialog->cancelButton(), Qt::Key_Return);
    EXPECT_EQ(m_cancelled->count(), 1) << "Cancel has the keyboard: Return is no save there";
    EXPECT_EQ(m_saved->count(), 0);

    // The dialog is still open after the cancel, so the same one can go on to check the Save
    // button.
    QTest::keyClick(m_dialog->cancelButton(), Qt::Key_Tab);
    ASSERT_TRUE(m_dialog->saveButton()->hasFocus());
    // Space presses the focused button as well, and the untouched text "key" is what gets saved.
    QTest::keyClick(m_dialog->saveButton(), Qt::Key_Space);
    EXPECT_EQ(savedOnce().first, QStringLiteral("key"));
}

} // namespace
