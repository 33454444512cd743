// The keys typed into a window of ours right after it asked for a paste
// belong to the window the paste goes to: those the keyboard names are
// handed on, and a key that asks for a paste a turn later has the keys
// after it taken until then, handed on if the paste comes and given back
// to the window if it does not.
#include "ui/KeysAfterPaste.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

class KeysAfterPasteTest : public ::testing::Test {
public:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.show();
        field->setFocus();
        QCoreApplication::processEvents();
    }

    // A key as the display server delivers it: to the native window first.
    void press(QChar letter, quint64 time)
    {
        const auto key = Qt::Key(letter.toUpper().unicode());
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, 0, 0, 0, QString(letter));
        event.setTimestamp(time);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    void type(const QString& letters, quint64 from)
    {
        for (qsizetype i = 0; i < letters.size(); ++i)
            press(letters.at(i), from + 10 * quint64(i));
    }
    QString handedOn() const
    {
        QString out;
        for (const auto& [key, time] : forwarded)
            out += QKeySequence(key).toString().toLower();
        return out;
    }

    QWidget window;
    QLineEdit* field = new QLineEdit;
    std::vector<std::pair<QKeyCombination, quint64>> forwarded;
    KeysAfterPaste keys{&window, [this](QKeyCombination key, quint64 time) { forwarded.emplace_back(key, time); }};
};

TEST_F(KeysAfterPasteTest, TheLastInputIsTheLastKeyTheWindowTook)
{
    EXPECT_EQ(keys.lastInputTime(), 0u);
    type(QStringLiteral("ab"), 100);
    EXPECT_EQ(keys.lastInputTime(), 110u);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    // The display server's clock is 32 bits and wraps every 49.7 days.
    press(QLatin1Char('c'), 0x7fffffffu);
    press(QLatin1Char('d'), 0xfffffff0u);
    EXPECT_EQ(keys.lastInputTime(), 0xfffffff0u);
    press(QLatin1Char('e'), 5);
    EXPECT_EQ(keys.lastInputTime(), 5u);
}

// Each row: what happens around a paste asked for by the key at 100.
struct Case {
    const char* name;
    std::function<void(KeysAfterPasteTest&, KeysAfterPaste&)> act;
    QString handedOn;
    QString inTheField;
};

class AroundAPaste : public KeysAfterPasteTest, public ::testing::WithParamInterface<Case> {};

TEST_P(AroundAPaste, KeysGoWhereTheUserMeantThem)
{
    GetParam().act(*this, keys);
    QCoreApplication::processEvents();
    EXPECT_EQ(handedOn(), GetParam().handedOn);
    EXPECT_EQ(field->text(), GetParam().inTheField);
}

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Cases, AroundAPaste,
    ::testing::Values(
        Case{"TheKeysTheKeyboardNamesAreHandedOnAsTheyCome",
             [](KeysAfterPasteTest& t, KeysAfterPaste& keys) {
                 keys.handOn({110, 120}, 1s);
                 t.type(QStringLiteral("ab"), 110);
                 t.press(QLatin1Char('c'), 130); // after the hold began: the window's own
             },
             QStringLiteral("ab"), QStringLiteral("c")},
        Case{"KeysAfterAKeyWhosePasteCameOnALaterTurnAreHandedOn",
             [](KeysAfterPasteTest& t, KeysAfterPaste& keys) {
                 keys.takeFrom(100);
                 t.type(QStringLiteral("ab"), 110);
                 keys.handOn({110, 120, 130}, 1s);
                 t.press(QLatin1Char('c'), 130);
             },
             QStringLiteral("abc"), QString()},
        Case{"KeysAfterAKeyThatPastedNothingGoBackToTheWindow",
             [](KeysAfterPasteTest& t, KeysAfterPaste& keys) {
                 keys.takeFrom(100);
                 t.type(QStringLiteral("ab"), 110);
             },
             QString(), QStringLiteral("ab")},
        Case{"AKeyOfTheWindowAfterItsPasteWasAskedForIsNotTakenForIt",
             [](KeysAfterPasteTest& t, KeysAfterPaste& keys) {
                 keys.takeFrom(100);
                 keys.handOn({}, 1s);
                 t.press(QLatin1Char('a'), 110);
             },
             QString(), QStringLiteral("a")}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST_F(KeysAfterPasteTest, WhileAPasteIsAwaitedTheLastInputStaysItsKey)
{
    keys.takeFrom(100);
    type(QStringLiteral("ab"), 110);
    EXPECT_EQ(keys.lastInputTime(), 100u) << "the keys taken for the paste counted as the window's own";
}

} // namespace
