// The paste line against an in-memory desktop: a program with the keyboard
// that reads a paste the way GTK's text views do (it asks first for a rich
// type we do not offer, then for the text, each answer a moment later, and
// inserts every key it gets at once), so that a key typed on before the
// paste's content has arrived shows up in front of it.
#include "app/PasteLine.h"
#include "platform/fake/FakeClipboardServer.h"
#include "platform/fake/FakeGlobalKeyboard.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

// Runs a real PasteLine against fakes and judges it by what ends up in the program's text, on the
// clipboard, in the notices and in the keyboard hold. A test builds a request, which takes a hold
// on the keyboard, adds it to the line and types on through the line. Strokes the line posts come
// back through the fake keyboard's watcher to Program, which fetches the content from the fake
// server and appends it to its text. The line's delays and the program's answers share one
// hand-moved clock, so nothing timed happens until a test advances it, and the final checks come
// after runOut().
constexpr quint64 kEditor = 7;
constexpr quint64 kOther = 9;

// Timers moved by hand, earliest first, each in a turn of its own.
class ManualTimers {
public:
    // The delay counts from m_now, which during a callback is the due time of the timer being
    // fired. A timer started from another therefore adds up exactly: two steps of 5 ms end at 10
    // ms, even inside one long advance().
    void start(std::chrono::milliseconds delay, std::function<void()> fire)
    {
        m_pending.push_back({m_now + delay, m_seq++, std::move(fire)});
    }
    void advance(std::chrono::milliseconds by)
    {
        // Work already waiting in the event loop runs before the clock moves, so a timer it starts
        // is counted from the old time and can still fire within this advance.
        settle();
        const std::chrono::milliseconds end = m_now + by;
        // The earliest timer is looked up afresh on each pass, because a callback may have started
        // one that is due before those already waiting.
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
                return a.due != b.due ? a.due < b.due : a.seq < b.seq;
            });
            // A timer due exactly at the end still fires: advance(5ms) from 0 runs one due at 5.
            // The test for an empty list has to come first, since next may not be dereferenced
            // then.
            if (next == m_pending.end() || next->due > end)
                break;
            // The clock never runs backwards, even for a timer whose due time already lies behind
            // it.
            m_now = std::max(m_now, next->due);
            // The callback is moved out and its entry erased before the call. It may call start(),
            // whose push_back can reallocate the vector and leave next dangling, and an entry
            // still in the list could be picked a second time.
            std::function<void()> fire = std::move(next->fire);
            m_pending.erase(next);
            fire();
            settle();
        }
        // The clock reaches the end even when no timer was due there, so the next start() or
        // advance() counts from the full time asked for.
        m_now = end;
    }
    // Handling one event may post another, so several turns are given to let a short chain run
    // out. The count is bounded, so work that keeps posting itself cannot hang a test.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private:
    struct Pending {
        std::chrono::milliseconds due;
        // Breaks ties between timers due at the same time: the one started first fires first,
        // which keeps each run the same.
        quint64 seq;
        std::function<void()> fire;
    };
    std::chrono::milliseconds m_now{0};
    quint64 m_seq = 0;
    std::vector<Pending> m_pending;
};

// The program that has the keyboard, and what it made of the keys and
// pastes that reached it.
class Program {
public:
    // likeGtk takes two delayed steps, atOnce fetches the text while the stroke is still being
    // delivered, and nothing ignores the stroke. fromAnotherOwner appends foreignClipboard after a
    // delay and never asks the server, so the server sees no sign of that paste being read.
    enum class Reads { likeGtk, atOnce, nothing, fromAnotherOwner };

    Program(FakeGlobalKeyboard& keyboard, FakeClipboardServer& server, ManualTimers& timers)
        : m_server(server), m_timers(timers)
    {
        // The watcher keeps this pointer, so a Program has to stay where it was built for as long
        // as the keyboard may report strokes.
        keyboard.setStrokeWatcher([this](const KeyChord& chord) { receive(chord); });
    }

    // Looked at afresh for each paste stroke, so a test may change it after the fixture is built
    // or between two rows of a loop.
    Reads reads = Reads::likeGtk;
    // Spent twice by likeGtk: with 5 ms, the text arrives 10 ms after the stroke.
    std::chrono::milliseconds answerTime{5};
    QString foreignClipboard = QStringLiteral("[theirs]");
    QString text;

private:
    // A key that is no paste chord becomes text immediately, even while an earlier paste is still
    // waiting for its answer. That is what exposes a key sent too soon: it ends up in front of the
    // item.
    void receive(const KeyChord& chord)
    {
        const bool primary = chord == (Qt::SHIFT | Qt::Key_Insert);
        if (chord == (Qt::CTRL | Qt::Key_V) || chord == (Qt::CTRL | Qt::SHIFT | Qt::Key_V) || primary) {
            paste(primary ? ClipboardServer::Selection::primary : ClipboardServer::Selection::clipboard);
            return;
        }
        // Only the key is kept, not its modifiers, and it is written in lower case: A and Shift+A
        // both add "a". A test that cares about modifiers has to look at the posted strokes
        // instead.
        text += QKeySequence(chord.key()).toString().toLower();
    }

    void paste(ClipboardServer::Selection selection)
    {
        switch (reads) {
        case Reads::nothing:
            return;
        case Reads::fromAnotherOwner:
            m_timers.start(answerTime, [this] { text += foreignClipboard; });
            return;
        case Reads::likeGtk:
            // The selection is captured by value, since paste() has returned by the time either
            // timer fires. The first request's result is dropped on purpose: it only puts a
            // request for another type, and a delay, before the one that counts.
            m_timers.start(answerTime, [this, selection] {
                m_server.request(QStringLiteral("GTK_TEXT_BUFFER_CONTENTS"), selection); // refused
                m_timers.start(answerTime, [this, selection] { take(selection); });
            });
            return;
        case Reads::atOnce:
            take(selection);
            return;
        }
    }

    void take(ClipboardServer::Selection selection)
    {
        const QString target = QStringLiteral("UTF8_STRING");
        // Text is added only when the request yields bytes and the delivery succeeds as well; if
        // either fails, the paste leaves no trace in the text.
        if (const std::optional<QByteArray> bytes = m_server.request(target, selection))
            if (m_server.deliver(target, selection))
                text += QString::fromUtf8(*bytes);
    }

    FakeClipboardServer& m_server;
    ManualTimers& m_timers;
};

PasteboardPayload textPayload(const QString& text)
{
    PasteboardPayload payload;
    payload.setPlainText(text);
    return payload;
}

// The members are public because the case tables drive the fixture from plain lambdas, which are
// not members of any test class and get it as a reference.
class PasteLineTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The keyboard goes to the same window and class that paste() aims at by default, so a
        // request goes to the window in front unless a test changes one of the two.
        focus(kEditor, QStringLiteral("Editor"));
        PasteLine::Services services;
        services.keyboard = &keyboard;
        services.server = &server;
        services.pasteIntoField = [this](QPointer<QWidget>, const std::optional<QString>& text) {
            // The braces mark text that came through the field service and not through a stroke:
            // "[q1]" shows up as "{[q1]}". A missing text shows as "{?}", which keeps it apart
            // from an empty one.
            program.text += QStringLiteral("{") + text.value_or(QStringLiteral("?")) + QStringLiteral("}");
        };
        services.showProblem = [this](const QString& notice) { notices.append(notice); };
        services.startTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            // The line's delays go onto the same clock as the program's answers, so their order
            // depends only on the due times and not on how fast the machine is.
            timers.start(delay, std::move(fire));
        };
        line = std::make_unique<PasteLine>(services);
    }

    void focus(quint64 window, const QString& windowClass)
    {
        keyboard.setFocusedWindow(GlobalKeyboard::FocusedWindow{window, 70, windowClass});
    }

    // The target is taken from the arguments, not from the window that has the keyboard, so a test
    // can make the two disagree by calling focus() afterwards.
    PasteRequest paste(PasteRequest::Kind kind, const QString& item, quint64 window = kEditor,
                       const QString& windowClass = QStringLiteral("Editor"))
    {
        PasteRequest request;
        request.kind = kind;
        request.target = PasteDestination::program(window, windowClass);
        // Only a recipe is stored here; the payload is made when the line calls it. The item is
        // captured by value, so it outlives the caller's string.
        request.content = [item]() -> PasteContent { return textPayload(item); };
        // The hold begins when the request is built, before it is added to the line, and travels
        // inside the request. The tests' final look at keysHeld() thus tells whether the line let
        // go of each hold it was given.
        request.keysHeld = keyboard.holdKeys();
        // Appends one entry per call, so the list shows the order and the number of endings as
        // well as their results.
        request.ended = [this](bool pasted) { ended.append(pasted); };
        return request;
    }
    void type(const QString& keys)
    {
        // For letters, Qt::Key has the value of the upper-case character: 'a' becomes 'A', which
        // is Qt::Key_A, and Program turns it back into "a". The keys carry no server time, so they
        // keep the order of the calls.
        for (const QChar c : keys)
            line->typeOn(KeyChord(Qt::Key(c.toUpper().unicode())));
    }
    // Everything has landed, whatever a target takes.
    void runOut() { timers.advance(10s); }

    FakeGlobalKeyboard keyboard;
    FakeClipboardServer server;
    ManualTimers timers;
    // Declared after the three fakes it refers to and before the line. Members are destroyed in
    // reverse, so the line goes first, while everything its services and strokes reach is still
    // there.
    Program program{keyboard, server, timers};
    std::unique_ptr<PasteLine> line;
    QStringList notices;
    QList<bool> ended;
};

// Every kind of paste, with keys typed while it lands: the program gets
// the items in order, then the keys, each once, and the keyboard is free
// afterwards.
struct OrderCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and has to be unique within the table.
    const char* name;
    std::function<void(PasteLineTest&)> act;
    QString expected;
    Program::Reads reads = Program::Reads::likeGtk;
};

// gtest prints a parameter with this operator; without it a failing row would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.name; }

class EveryPasteKind : public PasteLineTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(EveryPasteKind, LandsBeforeTheKeysTypedAfterIt)
{
    const OrderCase& c = GetParam();
    // Set before the row acts, because the line may post its stroke as soon as a paste is added
    // and the program decides then how to read it.
    program.reads = c.reads;
    c.act(*this);
    runOut();
    EXPECT_EQ(program.text, c.expected);
    EXPECT_TRUE(keyboard.keysHeld().isEmpty()) << "the keyboard is still held";
    EXPECT_FALSE(line->isBusy());
    EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Order, EveryPasteKind,
    ::testing::Values(
        OrderCase{"Pick",
                  [](PasteLineTest& t) {
                      PasteRequest pick = t.paste(PasteRequest::Kind::pick, QStringLiteral("[pick]"));
                      // The generation has to be in the request before it is moved into the line;
                      // pick is not to be used after that.
                      pick.generation = t.line->schedulePendingPaste();
                      t.line->add(std::move(pick));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[pick]ab")},
        OrderCase{"BoardKey",
                  [](PasteLineTest& t) {
                      t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[one]ab")},
        OrderCase{"ThreeBoardKeysAtMachineSpeed",
                  [](PasteLineTest& t) {
                      t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
                      t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[two]")));
                      // All of this is queued before the clock moves at all. "a" belongs between
                      // the second and the third item, so keys and pastes have to share one order:
                      // sending the keys after all the pastes would give "[one][two][three]ab".
                      t.type(QStringLiteral("a"));
                      t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[three]")));
                      t.type(QStringLiteral("b"));
                  },
                  QStringLiteral("[one][two]a[three]b")},
        OrderCase{"PanelRow",
                  [](PasteLineTest& t) {
                      t.line->add(t.paste(PasteRequest::Kind::panelRow, QStringLiteral("[row]")));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[row]ab")},
        OrderCase{"QueueSteps",
                  [](PasteLineTest& t) {
                      for (const char* item : {"[q1]", "[q2]", "[q3]"}) {
                          t.line->add(t.paste(PasteRequest::Kind::queueStep, QString::fromLatin1(item)));
                          t.type(QStringLiteral("x"));
                      }
                  },
                  QStringLiteral("[q1]x[q2]x[q3]x")},
        OrderCase{"PlainText",
                  [](PasteLineTest& t) {
                      // The request brings no content of its own, so the text has to be on the
                      // clipboard beforehand; the same goes for the tap of our own clipboard.
                      t.server.offer(ClipboardServer::Selection::clipboard, textPayload(QStringLiteral("[plain]")));
                      PasteRequest plain;
                      plain.kind = PasteRequest::Kind::plainText;
                      plain.target = PasteDestination::program(kEditor, QStringLiteral("Editor"));
                      plain.plainText = true;
                      plain.keysHeld = t.keyboard.holdKeys();
                      t.line->add(std::move(plain));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[plain]ab")},
        OrderCase{"TapOfOurClipboard",
                  [](PasteLineTest& t) {
                      t.server.offer(ClipboardServer::Selection::clipboard, textPayload(QStringLiteral("[ours]")));
                      PasteRequest tap;
                      tap.kind = PasteRequest::Kind::tap;
                      tap.target = PasteDestination::program(kEditor, QStringLiteral("Editor"));
                      tap.keysHeld = t.keyboard.holdKeys();
                      t.line->add(std::move(tap));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[ours]ab")},
        OrderCase{"TapOfAnotherProgramsClipboard",
                  [](PasteLineTest& t) {
                      // Nothing is offered on the fake server here, and the program fetches
                      // nothing from it. The line has to keep "ab" back until the foreign text is
                      // in, 5 ms after the stroke, without a read to go by.
                      PasteRequest tap;
                      tap.kind = PasteRequest::Kind::tap;
                      tap.target = PasteDestination::program(kEditor, QStringLiteral("Editor"));
                      tap.keysHeld = t.keyboard.holdKeys();
                      t.line->add(std::move(tap));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[theirs]ab"), Program::Reads::fromAnotherOwner},
        OrderCase{"IntoATerminalThatPastesPrimary",
                  [](PasteLineTest& t) {
                      t.focus(kEditor, QStringLiteral("XTerm"));
                      // The class is given twice, once for the window in front and once for the
                      // request's target, so that the two agree.
                      t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]"), kEditor,
                                          QStringLiteral("XTerm")));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[one]ab")},
        OrderCase{"ATargetThatReadsAtOnce",
                  [](PasteLineTest& t) {
                      t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("[one]ab"), Program::Reads::atOnce},
        OrderCase{"ATargetThatReadsNothing",
                  [](PasteLineTest& t) {
                      // The item never shows up, yet the keys still have to come through and the
                      // hold has to end: a target that does not read may not block the line.
                      t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("ab"), Program::Reads::nothing},
        OrderCase{"IntoAFieldOfOurs",
                  [](PasteLineTest& t) {
                      PasteRequest step = t.paste(PasteRequest::Kind::queueStep, QStringLiteral("[q1]"));
                      // Only the target changes; the request still carries its hold on the
                      // keyboard. The item goes through pasteIntoField and the keys through posted
                      // strokes, and both end up in the same text in order.
                      step.target = PasteDestination::ownField();
                      t.line->add(std::move(step));
                      t.type(QStringLiteral("ab"));
                  },
                  QStringLiteral("{[q1]}ab")}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST_F(PasteLineTest, EachPasteWritesItsOwnItemWhenItsTurnComes)
{
    line->add(paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
    line->add(paste(PasteRequest::Kind::boardKey, QStringLiteral("[two]")));
    // Runs the event loop without moving the clock. The program's first answer is due at 5 ms, so
    // the first paste is certain to be unread when the offers are counted.
    ManualTimers::settle();
    // The second item waits: the first is still being read.
    ASSERT_EQ(server.offers(ClipboardServer::Selection::clipboard).size(), 1);
    runOut();
    ASSERT_EQ(server.offers(ClipboardServer::Selection::clipboard).size(), 2);
    EXPECT_EQ(program.text, QStringLiteral("[one][two]"));
    EXPECT_EQ(ended, (QList<bool>{true, true}));
}

TEST_F(PasteLineTest, AQueueStepLeavesTheNextItemOnTheClipboard)
{
    PasteRequest step = paste(PasteRequest::Kind::queueStep, QStringLiteral("[q1]"));
    // What this returns is on the clipboard once the step is over, so the last offer is "[q2]"
    // although the step itself was asked to paste "[q1]".
    step.afterwards = [] { return std::optional<PasteboardPayload>(textPayload(QStringLiteral("[q2]"))); };
    line->add(std::move(step));
    runOut();
    const std::optional<ClipboardServer::Offer> now = server.current(ClipboardServer::Selection::clipboard);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->payload.plainText, QStringLiteral("[q2]"));
}

// A paste that types nothing tells the user so; where it says the item is
// on the clipboard, it is, and where the clipboard cannot be written, it
// says that instead.
struct WithheldCase {
    const char* name;
    bool windowGone; // else: nowhere to go, the item kept
    bool clipboardWritable;
    QString notice;
};

std::ostream& operator<<(std::ostream& os, const WithheldCase& c) { return os << c.name; }

class WithheldPaste : public PasteLineTest, public ::testing::WithParamInterface<WithheldCase> {};

TEST_P(WithheldPaste, TypesNothingAndTellsTheTruthAboutTheClipboard)
{
    const WithheldCase& c = GetParam();
    // Set before the request joins, so that the line's attempt to put the item on the clipboard is
    // the one refused.
    server.setRefusingOffers(!c.clipboardWritable);
    PasteRequest request = paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]"));
    if (c.windowGone) {
        // The window closed as the key was pressed: another has the keyboard.
        focus(kOther, QStringLiteral("Other"));
    } else {
        request.target = PasteDestination::nowhere(QStringLiteral("Nothing was pasted. The item is on the clipboard."));
        request.target.keepsItem = true;
    }
    line->add(std::move(request));
    type(QStringLiteral("ab"));
    runOut();
    // The one Program gets the strokes whichever window has the keyboard, so its text stands for
    // whatever reached the window in front, here kOther when the editor is gone.
    EXPECT_EQ(program.text, QStringLiteral("ab")) << "nothing but the keys typed reached the window in front";
    const std::optional<ClipboardServer::Offer> now = server.current(ClipboardServer::Selection::clipboard);
    // With a refused clipboard there is no current offer at all, and both sides are nullopt;
    // otherwise the item has to be there even though it was not pasted.
    EXPECT_EQ(now ? now->payload.plainText : std::nullopt,
              c.clipboardWritable ? std::optional<QString>(QStringLiteral("[one]")) : std::nullopt);
    EXPECT_EQ(notices, QStringList{c.notice});
    EXPECT_EQ(ended, QList<bool>{false});
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Notices, WithheldPaste,
    ::testing::Values(
        WithheldCase{"WindowGone", true, true, PasteLine::withheldNotice()},
        WithheldCase{"WindowGoneClipboardRefused", true, false,
                     QStringLiteral("Couldn't paste \u2014 the clipboard can't be written")},
        WithheldCase{"Nowhere", false, true, QStringLiteral("Nothing was pasted. The item is on the clipboard.")},
        WithheldCase{"NowhereClipboardRefused", false, false,
                     QStringLiteral("Couldn't paste \u2014 the clipboard can't be written")}),
    [](const ::testing::TestParamInfo<WithheldCase>& info) { return std::string(info.param.name); });

// Shift+Insert pastes PRIMARY: the clipboard's text is lent there for the
// paste, and the user's own selection comes back however the paste ends.
TEST_F(PasteLineTest, TheUsersPrimarySelectionComesBackHoweverATerminalPasteEnds)
{
    const struct {
        const char* what;
        bool strokeTyped;
        Program::Reads reads;
        QString pasted;
    } cases[] = {
        {"landed", true, Program::Reads::likeGtk, QStringLiteral("[one]")},
        // The terminal never got the stroke, so reads nothing.
        {"the stroke could not be typed", false, Program::Reads::nothing, QString()},
    };
    focus(kEditor, QStringLiteral("XTerm"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        program.text.clear();
        // The rows share one fixture, so the text, the user's selection, the stroke result and the
        // way of reading are all set anew for each; otherwise the second row would start from what
        // the first left behind.
        server.setForeignPrimary(QStringLiteral("the user's words"));
        keyboard.setStrokesSucceed(c.strokeTyped);
        program.reads = c.reads;
        line->add(paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]"), kEditor, QStringLiteral("XTerm")));
        runOut();
        EXPECT_EQ(program.text, c.pasted);
        EXPECT_EQ(server.primaryText(), std::optional<QString>(QStringLiteral("the user's words")));
    }
}

TEST_F(PasteLineTest, NowhereToPasteKeepsThePicksItemOnTheClipboardOnlyWhenAsked)
{
    // The order matters: nothing clears the clipboard between the rounds, so running true first
    // would leave "[kept]" there and the round with false would find it.
    for (const bool keeps : {false, true}) {
        PasteRequest request = paste(PasteRequest::Kind::pick, QStringLiteral("[kept]"));
        request.target = PasteDestination::nowhere(QStringLiteral("why"));
        request.target.keepsItem = keeps;
        line->add(std::move(request));
        runOut();
        EXPECT_EQ(server.current(ClipboardServer::Selection::clipboard).has_value(), keeps);
    }
    EXPECT_TRUE(program.text.isEmpty());
    EXPECT_EQ(notices, (QStringList{QStringLiteral("why"), QStringLiteral("why")}));
}

TEST_F(PasteLineTest, AnItemThatCannotBeMadeIsToldAndNothingIsTyped)
{
    PasteRequest request = paste(PasteRequest::Kind::boardKey, QString());
    // Content can be a reason in words in place of a payload. That text becomes the notice as it
    // stands, and the "a" typed behind the failed paste still goes through.
    request.content = []() -> PasteContent { return QStringLiteral("its file is missing"); };
    line->add(std::move(request));
    type(QStringLiteral("a"));
    runOut();
    EXPECT_EQ(program.text, QStringLiteral("a"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("its file is missing")});
}

// A tapped Ctrl+V pastes what the clipboard holds. Pressed before a pick
// joined, it makes the pick step aside (the item is pasted once, by the
// tap); pressed after, it is a second paste the user asked for.
TEST_F(PasteLineTest, APickStepsAsideOnlyForATapPressedBeforeItJoined)
{
    const struct {
        const char* name;
        bool tapPressedFirst;
        QString pasted;
    } rows[] = {
        {"tap pressed before the pick", true, QStringLiteral("[one][pick]")},
        {"tap pressed after the pick", false, QStringLiteral("[one][pick][pick]")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        program.text.clear();
        // A paste still landing holds the pick back.
        line->add(paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
        // Taken before schedulePendingPaste(), so it stands for a moment when the pick had not
        // joined yet; the mark read after add() stands for a press that came later.
        const quint64 before = line->pendingPasteMark();
        PasteRequest pick = paste(PasteRequest::Kind::pick, QStringLiteral("[pick]"));
        pick.generation = line->schedulePendingPaste();
        line->add(std::move(pick));
        const quint64 pressedAt = row.tapPressedFirst ? before : line->pendingPasteMark();
        // With the earlier mark the pick drops out and only the tap pastes its item:
        // "[one][pick]". With the later mark the pick stays and the tap pastes it again:
        // "[one][pick][pick]".
        line->cancelPendingPaste(pressedAt);
        PasteRequest tap = paste(PasteRequest::Kind::tap, QString());
        // paste() fills in a content function for any kind; it is removed so that the tap pastes
        // what the clipboard holds by then.
        tap.content = nullptr;
        line->add(std::move(tap));
        runOut();
        EXPECT_EQ(program.text, row.pasted);
        EXPECT_EQ(server.current(ClipboardServer::Selection::clipboard)->payload.plainText, QStringLiteral("[pick]"));
    }
}

TEST_F(PasteLineTest, KeysBehindTheGateWaitUntilThePickerHasTheKeyboard)
{
    PasteRequest gate;
    gate.kind = PasteRequest::Kind::picker;
    gate.target = PasteDestination::gate();
    gate.keysHeld = keyboard.holdKeys();
    line->add(std::move(gate));
    type(QStringLiteral("ab"));
    timers.advance(50ms);
    EXPECT_TRUE(program.text.isEmpty()) << "typed before the picker came";
    // The picker shows; the window manager gives it the keyboard a moment later.
    line->openGate(kOther);
    timers.advance(20ms);
    EXPECT_TRUE(program.text.isEmpty()) << "typed before the picker had the keyboard";
    focus(kOther, QStringLiteral("quorvane"));
    runOut();
    EXPECT_EQ(program.text, QStringLiteral("ab"));
    EXPECT_TRUE(keyboard.keysHeld().isEmpty());
}

// The order by the display server's time, with its clock starting at 0 and
// just before it wraps (32 bits of milliseconds: every 49.7 days).
class KeysByServerTime : public PasteLineTest, public ::testing::WithParamInterface<quint64> {
protected:
    // Adds to the start and wraps at 32 bits. Started at 0xffffffff - 25, at(10) is 4294967280 and
    // at(20) is 4294967290, but at(30) is 4. A plain comparison would put the key at 30 first, so
    // the line has to order times across the wrap.
    quint64 at(quint64 ms) const { return (GetParam() + ms) & 0xffffffffu; }
};

TEST_P(KeysByServerTime, KeysHandedOnByAWindowOfOursTakeTheirPlaceByTheirTime)
{
    line->add(paste(PasteRequest::Kind::pick, QStringLiteral("[pick]")));
    // The keyboard took "c" at 30; "a" and "b" reached the picker at 10 and 20.
    line->typeOn(KeyChord(Qt::Key_C), at(30));
    line->typeOn(KeyChord(Qt::Key_A), at(10));
    line->typeOn(KeyChord(Qt::Key_B), at(20));
    runOut();
    EXPECT_EQ(program.text, QStringLiteral("[pick]abc"));
}

// A tap whose press the picker took is handed on only once the picker has
// closed: keys typed after its press, still waiting behind the pick, come
// after it; one typed before its press stays ahead.
TEST_P(KeysByServerTime, APasteHandedOnLateGoesAheadOfTheKeysTypedAfterItsPress)
{
    line->add(paste(PasteRequest::Kind::pick, QStringLiteral("[pick]")));
    line->typeOn(KeyChord(Qt::Key_A), at(10));
    line->typeOn(KeyChord(Qt::Key_B), at(30));
    line->typeOn(KeyChord(Qt::Key_C), at(40));
    line->addHandedOn(paste(PasteRequest::Kind::tap, QStringLiteral("[tap]")), at(20));
    runOut();
    EXPECT_EQ(program.text, QStringLiteral("[pick]a[tap]bc"));
}

INSTANTIATE_TEST_SUITE_P(ClockStarts, KeysByServerTime, ::testing::Values(quint64(0), quint64(0xffffffffu - 25)),
                         [](const ::testing::TestParamInfo<quint64>& info) {
                             return std::string(info.param == 0 ? "AtZero" : "JustBeforeItWraps");
                         });

TEST_F(PasteLineTest, ModifierKeysAloneAreNotTypedOn)
{
    line->add(paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
    line->typeOn(KeyChord(Qt::Key_Shift));
    line->typeOn(Qt::SHIFT | Qt::Key_A);
    runOut();
    // The posted strokes are checked and not the program's text, because Program drops modifiers
    // and would show "a" with or without Shift.
    EXPECT_EQ(keyboard.postedStrokes().last(), Qt::SHIFT | Qt::Key_A);
    EXPECT_FALSE(keyboard.postedStrokes().contains(KeyChord(Qt::Key_Shift)));
}


// Keys typed in the instant after a paste was asked for in a window of ours
// (the picker, the board panel) reached that window before the keyboard was
// held; its thread hands them on when it gets to them, which may be after
// the paste has landed. They go right behind the paste, ahead of the keys
// the hold took and of pastes asked for later; one that never comes holds
// the rest up for a while only.
struct HandOverCase {
    const char* name;
    PasteRequest::Kind kind;
    // Run once the paste has been asked for, its hand-over awaited at 10
    // and 20, and "c" taken by the hold at 30.
    std::function<void(PasteLineTest&)> meanwhile;
    QString expected;
};

std::ostream& operator<<(std::ostream& os, const HandOverCase& c) { return os << c.name; }

class KeysHandedOn : public PasteLineTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(KeysHandedOn, GoRightBehindThePasteTheyCameAfter)
{
    const HandOverCase& c = GetParam();
    const quint64 joined = line->add(paste(c.kind, QStringLiteral("[it]")));
    // The place returned by add() ties the two awaited times to this paste. They are announced
    // before "c" comes in at 30, so "c" has something to wait for when the paste lands.
    line->awaitHandOver({10, 20}, joined);
    line->typeOn(KeyChord(Qt::Key_C), 30);
    c.meanwhile(*this);
    runOut();
    EXPECT_EQ(program.text, c.expected);
    EXPECT_TRUE(keyboard.keysHeld().isEmpty()) << "the keyboard is still held";
    EXPECT_FALSE(line->isBusy());
}

const auto handOnLate = [](PasteLineTest& t) {
    // Long enough for the paste to land but shorter than the wait for handed-on keys, so "c" is
    // still held back and the text is just the item.
    t.timers.advance(300ms); // the paste has landed
    EXPECT_EQ(t.program.text, QStringLiteral("[it]")) << "typed before the keys handed on";
    EXPECT_FALSE(t.keyboard.keysHeld().isEmpty()) << "let go before the keys handed on";
    t.line->typeOn(KeyChord(Qt::Key_A), 10);
    t.line->typeOn(KeyChord(Qt::Key_B), 20);
};

INSTANTIATE_TEST_SUITE_P(
    HandOver, KeysHandedOn,
    ::testing::Values(
        HandOverCase{"ByThePickerAfterThePickLanded", PasteRequest::Kind::pick, handOnLate, QStringLiteral("[it]abc")},
        HandOverCase{"ByTheBoardPanelAfterItsRowLanded", PasteRequest::Kind::panelRow, handOnLate,
                     QStringLiteral("[it]abc")},
        HandOverCase{"OneBeforeThePasteLandedOneAfter", PasteRequest::Kind::pick,
                     [](PasteLineTest& t) {
                         t.line->typeOn(KeyChord(Qt::Key_A), 10);
                         t.timers.advance(300ms);
                         t.line->typeOn(KeyChord(Qt::Key_B), 20);
                     },
                     QStringLiteral("[it]abc")},
        HandOverCase{"APasteAskedForMeanwhileWaitsForThem", PasteRequest::Kind::pick,
                     [](PasteLineTest& t) {
                         t.line->add(t.paste(PasteRequest::Kind::boardKey, QStringLiteral("[one]")));
                         // "c" at 30 was taken before the second paste was asked for and "d" at 40
                         // after it, so the two end up on either side of "[one]", and all of them
                         // behind the late "a" and "b".
                         t.line->typeOn(KeyChord(Qt::Key_D), 40);
                         t.timers.advance(300ms);
                         t.line->typeOn(KeyChord(Qt::Key_A), 10);
                         t.line->typeOn(KeyChord(Qt::Key_B), 20);
                     },
                     QStringLiteral("[it]abc[one]d")},
        HandOverCase{"AModifierHandedOnCountsAsCome", PasteRequest::Kind::pick,
                     [](PasteLineTest& t) {
                         t.timers.advance(300ms);
                         // Shift types nothing but settles the wait for the key at 10; after that
                         // only the one at 20 is outstanding, hence "[it]bc".
                         t.line->typeOn(KeyChord(Qt::Key_Shift), 10);
                         t.line->typeOn(KeyChord(Qt::Key_B), 20);
                     },
                     QStringLiteral("[it]bc")},
        HandOverCase{"OneThatNeverComesHoldsTheRestUpForAWhile", PasteRequest::Kind::pick,
                     [](PasteLineTest& t) {
                         t.line->typeOn(KeyChord(Qt::Key_A), 10);
                         // Halfway through the wait, "a" has been typed but "c" still stands
                         // behind the missing key at 20. runOut() then outlasts the wait, and "c"
                         // goes through without it.
                         t.timers.advance(PasteLine::Timings().handOverWait / 2);
                         EXPECT_EQ(t.program.text, QStringLiteral("[it]a")) << "typed before the wait was over";
                     },
                     QStringLiteral("[it]ac")}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

} // namespace
