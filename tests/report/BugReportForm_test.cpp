// The report form: what it lets through, what a failed send leaves on
// screen (the e-mail way out and its two outcomes), a delivered report
// closing the window, and the mail program's answer read from its exit.
#include "RefusingPort.h"
#include "platform/fake/FakeMailComposer.h"
#include "platform/xdg/XdgEmailComposer.h"
#include "report/BugReportForm.h"
#include "report/BugReportWindow.h"
#include "report/core/ReportMail.h"
#include "report/core/ReportAttachments.h"
#include "report/core/ReportValidation.h"
#include "ui/PlainTextContent.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <csignal>

using namespace quorvane;

namespace {

TEST(ReportValidation, ReplyAddresses)
{
    // 188 letters and the 12 characters of "@example.org" make 200, the longest address accepted;
    // the same address with one more letter in front is refused below.
    const QString at200 = QString(188, QLatin1Char('a')) + QStringLiteral("@example.org");
    ASSERT_EQ(at200.size(), 200);
    // The address is optional, so blanks alone pass, and blanks around an address do not count
    // against it. A blank inside it, a last label of one letter and a letter outside ASCII are
    // each refused.
    const QList<std::pair<QString, bool>> cases{
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("me@example.org"), true},
        {QStringLiteral("  me@example.org\t"), true},
        {at200, true},
        {QStringLiteral("a") + at200, false},
        {QStringLiteral("me@example.o"), false},
        {QStringLiteral("me@example"), false},
        {QStringLiteral("m e@example.org"), false},
        {QStringLiteral("@example.org"), false},
        {QStringLiteral("j\u00F6rg@example.org"), false},
    };
    for (const auto& [email, ok] : cases)
        EXPECT_EQ(ReportValidation::emailAcceptable(email), ok) << email.toStdString();
}

TEST(ReportValidation, DescriptionsCountTrimmedUtf16Units)
{
    EXPECT_FALSE(ReportValidation::canSend(QStringLiteral(" \n\t "), QString(), false));
    EXPECT_TRUE(ReportValidation::canSend(QStringLiteral("x"), QString(), false));
    EXPECT_FALSE(ReportValidation::canSend(QStringLiteral("x"), QString(), /*isSending=*/true));
    EXPECT_FALSE(ReportValidation::canSend(QStringLiteral("x"), QStringLiteral("nope"), false));
    // 5006 units in all, but the three on either side are blanks and line feeds, so exactly 5000
    // count and the text may still be sent.
    const QString exact = QStringLiteral("\n  ") + QString(5000, QLatin1Char('a')) + QStringLiteral("  \n");
    EXPECT_TRUE(ReportValidation::canSend(exact, QString(), false));
    EXPECT_TRUE(ReportValidation::descriptionTooLong(QString(5001, QLatin1Char('a'))));
    // This character takes two UTF-16 units, a surrogate pair, so 2500 of them reach 5000 exactly
    // and a single letter more is over the limit.
    QString emoji;
    for (int i = 0; i < 2500; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(ReportValidation::descriptionLength(emoji), 5000);
    EXPECT_FALSE(ReportValidation::descriptionTooLong(emoji));
    EXPECT_TRUE(ReportValidation::descriptionTooLong(emoji + QStringLiteral("a")));
}

TEST(ReportMail, BodyNamesWhatCouldNotBeAttached)
{
    const ReportMail::Facts facts{QStringLiteral("1.0 (2)"), QStringLiteral("Debian 12"), QStringLiteral("X1")};
    const QString none = ReportMail::body(QStringLiteral("It broke"), QString(), 0, false, facts);
    EXPECT_EQ(none, QStringLiteral("It broke\n\n\u2014\nQuorvane 1.0 (2) \u00B7 Debian 12 \u00B7 X1\n"
                                   "(Sent by email because the in-app report couldn't be sent automatically.)\n"));
    // A reply address of two blanks still gets its line, unchanged: the blank after the colon and
    // those two make the three before the line feed.
    const QString one = ReportMail::body(QStringLiteral("x"), QStringLiteral("  "), 1, true, facts);
    EXPECT_TRUE(one.startsWith(QStringLiteral("Reply to:   \nx")));
    EXPECT_TRUE(one.contains(QStringLiteral(" The diagnostic log could not be attached automatically.)\n")));
    // The count picks the wording: 1 gives "screenshot" and "the same image", 3 gives
    // "screenshots" and "the same images".
    EXPECT_TRUE(one.contains(QStringLiteral("Your 1 screenshot couldn't be attached automatically \u2014 you can drag the same image into")));
    EXPECT_TRUE(ReportMail::body(QStringLiteral("x"), QString(), 3, false, facts)
                    .contains(QStringLiteral("Your 3 screenshots couldn't be attached automatically \u2014 you can drag the same images into")));

    // A "&" or "=" in the text cannot end the body early.
    const QUrl url = ReportMail::url(QStringLiteral("a&body=b"), QString(), 0, false, facts);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), ReportMail::contactAddress());
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Quorvane bug report"));
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).startsWith(QStringLiteral("a&body=b\n")));
}

class BugReportFormTest : public ::testing::Test {
protected:
    // Builds a form whose outward effects end in this fixture: mail goes to the fake composer,
    // messages to the two lists, and a request to close only raises a counter. The callbacks hold
    // a pointer to the fixture, so the form must not outlive it; each test keeps it in a local
    // variable.
    std::unique_ptr<BugReportForm> make(const QUrl& endpoint)
    {
        BugReportForm::Services s;
        // The endpoint is captured by value because the form may ask for the facts long after
        // make() has returned and its parameter is gone.
        s.facts = [endpoint] {
            ReportDelivery::Facts facts;
            facts.endpoint = endpoint;
            return facts;
        };
        s.mail = &mail;
        s.showToast = [this](const QString& text) { toasts.append(text); };
        s.showProblem = [this](const QString& text) { problems.append(text); };
        return std::make_unique<BugReportForm>(s, [this] { ++closes; });
    }

    FakeMailComposer mail;
    QStringList toasts;
    QStringList problems; // toasts with the warning sign
    // Counts the form's requests to close. The form stands alone here, without a report window, so
    // nothing really closes.
    int closes = 0;
};

TEST_F(BugReportFormTest, AFailedSendKeepsEverythingAndOffersTheMailDraft)
{
    test::RefusingPort gone;
    // The rest of the test depends on a send that fails, so without the port there is no point in
    // going on.
    ASSERT_TRUE(gone.isBound());
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/bug-report").arg(gone.port()));
    auto form = make(url);
    form->show();
    EXPECT_FALSE(form->sendButton()->isEnabled());
    form->descriptionEdit()->setPlainText(QStringLiteral("It broke"));
    // One screenshot, to see that it survives the failed send and that the mail text counts it.
    form->attachments().append(QImage(QSize(10, 10), QImage::Format_RGB32));
    ASSERT_TRUE(form->sendButton()->isEnabled());

    form->sendButton()->click();
    // Checked before the event loop runs again: the click itself has to switch the form to its
    // sending state, or a second click could start another send.
    EXPECT_EQ(form->sendButton()->text(), QStringLiteral("Sending\u2026"));
    EXPECT_FALSE(form->cancelButton()->isEnabled());
    // The failure arrives through the event loop, which this macro keeps running while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(form->sendFailed(), 30000);
    EXPECT_TRUE(form->failureRow()->isVisible());
    EXPECT_EQ(form->descriptionEdit()->toPlainText(), QStringLiteral("It broke"));
    EXPECT_EQ(form->attachments().count(), 1);
    EXPECT_EQ(closes, 0);

    // No mail program, then one: both lines stay until the next Send.
    mail.setFailure(QStringLiteral("no mail program found"));
    form->mailButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(form->mailFailedLine()->isVisible(), 30000);
    EXPECT_TRUE(form->mailFailedLine()->text().startsWith(QStringLiteral("No mail app found")));
    mail.setFailure(QString());
    form->mailButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(form->mailOpenedLine()->isVisible(), 30000);
    EXPECT_TRUE(form->mailFailedLine()->isVisible());
    // The fake records the attempt that failed as well, so the last draft is the one from the
    // second click.
    ASSERT_EQ(mail.drafts().size(), 2);
    // A report travels entirely inside its mailto address, so the separate body and attachment
    // fields stay unused. That is why the text has to mention the screenshot instead of carrying
    // it.
    EXPECT_TRUE(mail.drafts().last().body.isEmpty());
    EXPECT_TRUE(mail.drafts().last().attachments.isEmpty());
    EXPECT_TRUE(QUrlQuery(mail.drafts().last().mailto).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .contains(QStringLiteral("Your 1 screenshot")));

    // The click clears the failure row and both mail lines at once, before any answer. Waiting for
    // the second failure lets this send finish before the form is destroyed.
    form->sendButton()->click();
    EXPECT_FALSE(form->failureRow()->isVisible());
    EXPECT_FALSE(form->mailFailedLine()->isVisible());
    EXPECT_FALSE(form->mailOpenedLine()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(form->sendFailed(), 30000);
}

TEST_F(BugReportFormTest, AFileThatIsNoImageIsRefusedWithTheWarningSign)
{
    QTemporaryDir dir;
    // The name says PNG but the content is plain text, so the refusal has to come from trying to
    // read the image, not from the file's extension.
    const QString path = dir.filePath(QStringLiteral("notes.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just words");
    // Closing writes out the buffered bytes, so the loader finds the words and not an empty file.
    file.close();
    auto form = make(QUrl());
    form->loader().addFile(path);
    // The refusal has to arrive through showProblem alone; the same text sent as an ordinary toast
    // would fail the next check.
    QTRY_COMPARE_WITH_TIMEOUT(problems, QStringList{QStringLiteral("That file isn't an image.")}, 30000);
    EXPECT_TRUE(toasts.isEmpty());
}

// The form's own style sheet, applied again at the switch, would put back
// the palette its text had when the window opened.
TEST_F(BugReportFormTest, ItsTextFollowsALiveAppearanceSwitch)
{
    // Starting from light makes the first round of the loop below a real switch, from light to
    // dark, with the window already open.
    Theme::apply(Appearance::light);
    auto form = make(QUrl());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The heading is found by its text among all labels of the form, so a change of its wording
    // has to be made here as well.
    QLabel* heading = nullptr;
    for (QLabel* label : form->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Report a Problem"))
            heading = label;
    ASSERT_TRUE(heading);
    const std::pair<const char*, QWidget*> texts[] = {{"the heading", heading}, {"the log's checkbox", form->includeLogBox()}};

    // Dark, light and dark again: a widget that follows only the first switch, or cannot find its
    // way back, fails in a later round.
    for (const bool dark : {true, false, true}) {
        Theme::apply(dark ? Appearance::dark : Appearance::light);
        // Lets events posted by the switch reach the widgets before their palettes are read.
        QCoreApplication::processEvents();
        const QColor expected = (dark ? ThemeColors::dark() : ThemeColors::light()).primaryText;
        for (const auto& [what, widget] : texts) {
            SCOPED_TRACE(std::string(what) + (dark ? " in dark" : " in light"));
            EXPECT_EQ(widget->palette().color(QPalette::WindowText), expected);
            // Drawn in that colour, too.
            const QImage drawn = widget->grab().toImage();
            // The palette could be right while a style sheet still paints another colour, so the
            // drawn pixels are counted too.
            int inked = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor p = drawn.pixelColor(x, y);
                    // Adds 1 for a nearly opaque pixel whose three channel differences sum to less
                    // than 40. Ten off in each channel gives 30 and counts; fifteen off gives 45
                    // and does not. The slack admits slightly blended edges of letters.
                    inked += qAbs(p.red() - expected.red()) + qAbs(p.green() - expected.green())
                                 + qAbs(p.blue() - expected.blue()) < 40 && p.alpha() > 200;
                }
            // Asks for more than a few matching pixels, so that a chance match at an edge is not
            // taken for text.
            EXPECT_GT(inked, 10);
        }
    }
    // The appearance belongs to the whole process, so it is put back for the tests that follow.
    Theme::apply(Appearance::system);
}

TEST_F(BugReportFormTest, ShiftReturnInTheDescriptionTypesALineFeed)
{
    auto form = make(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    form->show();
    QTest::keyClicks(form->descriptionEdit(), QStringLiteral("It broke"));
    QTest::keyClick(form->descriptionEdit(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(form->descriptionEdit(), QStringLiteral("twice"));
    // The raw text keeps the kind of break: U+2029 is a new paragraph, as plain Return makes,
    // while a soft break would be U+2028. toPlainText() turns both into a line feed and would hide
    // the difference.
    EXPECT_EQ(form->descriptionEdit()->document()->toRawText(), QStringLiteral("It broke\u2029twice"));
}

TEST_F(BugReportFormTest, ADeliveredReportThanksAndCloses)
{
    QTcpServer service;
    // No port is given, so the system picks a free one; serverPort() passes it to the form below.
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    QObject::connect(&service, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = service.nextPendingConnection();
        // Answers as soon as the first bytes arrive, without parsing the request. The status line
        // and a length of zero already make a complete reply.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            // Closes only after the pending bytes are written, so the reply is not cut off.
            socket->disconnectFromHost();
        });
    });
    auto form = make(QUrl(QStringLiteral("http://127.0.0.1:%1/api/bug-report").arg(service.serverPort())));
    form->descriptionEdit()->setPlainText(QStringLiteral("It broke"));
    // Calls the send directly; the form is never shown in this test, as neither the callbacks nor
    // sendFailed() need a visible window.
    form->sendReport();
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 30000);
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Thanks! Your report is on its way.")});
    EXPECT_FALSE(form->sendFailed());
}

TEST_F(BugReportFormTest, WarningsFollowTheFields)
{
    auto form = make(QUrl());
    // A child widget counts as visible only when its window is shown, so without this the checks
    // for a visible warning could not pass.
    form->show();
    form->descriptionEdit()->setPlainText(QString(5001, QLatin1Char('a')));
    EXPECT_TRUE(form->lengthWarning()->isVisible());
    EXPECT_FALSE(form->sendButton()->isEnabled());
    form->descriptionEdit()->setPlainText(QStringLiteral("ok"));
    EXPECT_FALSE(form->lengthWarning()->isVisible());
    // A half-typed address is enough to block sending, although the description is fine again by
    // now.
    form->emailEdit()->setText(QStringLiteral("me@"));
    EXPECT_TRUE(form->emailWarning()->isVisible());
    EXPECT_FALSE(form->sendButton()->isEnabled());
    form->emailEdit()->setText(QStringLiteral("me@example.org"));
    EXPECT_FALSE(form->emailWarning()->isVisible());
    EXPECT_TRUE(form->sendButton()->isEnabled());
}

// The limit counts the trimmed text as before, but a keystroke reads none
// of it: the description may be pasted megabytes.
TEST_F(BugReportFormTest, TypingFollowsTheLimitWithoutReadingTheDescription)
{
    struct Case {
        const char* name;
        QString start;
        int caret; // -1: at the end
        QString typed;
        int erased; // backspaces after typing
        // The trimmed length expected once the typing and the backspaces are done.
        qsizetype length;
    };
    const QString limit(ReportValidation::maxDescriptionLength, QLatin1Char('a'));
    // In the first case the letter lands after 4999 others, ahead of the trailing blanks, and
    // makes 5000. The megabyte is 100,000 lines of 10 units, 999,999 without its last line feed;
    // two letters typed in the middle and one erased bring it to 1,000,000.
    const Case cases[] = {
        {"one letter short, then at the limit", limit.left(4999) + QStringLiteral("\n  "), 4999, QStringLiteral("b"), 0,
         5000},
        {"one past the limit", limit, -1, QStringLiteral("b"), 0, 5001},
        {"blanks after the limit do not count", limit, -1, QStringLiteral("   "), 0, 5000},
        {"nor blanks before it", limit, 0, QStringLiteral("  "), 0, 5000},
        {"erased back to the limit", limit + QStringLiteral("b  "), 5001, QString(), 1, 5000},
        {"blanks only", QStringLiteral("  \n "), 2, QStringLiteral(" "), 1, 0},
        {"a megabyte typed into", QStringLiteral("012345678\n").repeated(100 * 1000), 500000, QStringLiteral("yz"), 1,
         1000000},
    };
    auto form = make(QUrl());
    form->show();
    QPlainTextEdit* edit = form->descriptionEdit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setPlainText(c.start);
        QTextCursor caret(edit->document());
        // characterCount() includes the closing paragraph separator, so the last position a caret
        // can take is one less.
        caret.setPosition(c.caret < 0 ? edit->document()->characterCount() - 1 : c.caret);
        edit->setTextCursor(caret);

        // Read after setPlainText(), so that only the keystrokes lie between the two readings and
        // the loading of the text is not held against them.
        const quint64 before = PlainTextContent::wholeTextReads();
        QTest::keyClicks(edit, c.typed);
        for (int i = 0; i < c.erased; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(PlainTextContent::wholeTextReads(), before) << "a keystroke read the whole description";

        const QString text = edit->toPlainText();
        // Confirms the table's own arithmetic first. The form's state, kept up keystroke by
        // keystroke, is then compared with a fresh count over the whole text.
        ASSERT_EQ(ReportValidation::descriptionLength(text), c.length);
        const bool tooLong = ReportValidation::descriptionTooLong(text);
        EXPECT_EQ(form->lengthWarning()->isVisible(), tooLong);
        if (tooLong)
            EXPECT_EQ(form->lengthWarning()->text(), BugReportForm::lengthWarningText(c.length));
        EXPECT_EQ(form->sendButton()->isEnabled(), ReportValidation::canSend(text, QString(), false));
        // The range has a lower end as well: the case of blanks only has length 0 and must not be
        // sendable, though it shows no warning.
        EXPECT_EQ(form->canSend(), c.length >= 1 && c.length <= ReportValidation::maxDescriptionLength);
    }
}

// The mail program's exit status decides: 0 opened a draft, anything else
// (or no program at all) did not, and says why; a program still running
// after the patience has opened a mail program that stays.
// Escape in the report window is its Cancel, wherever in the form the
// keyboard is: the window goes at once. While a report is on its way,
// Escape does nothing, as Cancel does nothing then.
TEST(BugReportWindowTest, EscapeClosesTheFormAsCancelDoesButNotWhileItSends)
{
    // Takes the report and never answers: the send runs until the window goes.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Accepted connections are kept but never answered or closed here, which leaves the client
    // waiting for a reply.
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] { held << silent.nextPendingConnection(); });
    FakeMailComposer mail;
    BugReportForm::Services services;
    // Takes the server by reference and reads its port at each call, so the server has to outlive
    // every window made from these services.
    services.facts = [&silent] {
        ReportDelivery::Facts facts;
        facts.endpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/api/bug-report").arg(silent.serverPort()));
        return facts;
    };
    services.mail = &mail;

    // Each entry picks the widget that has the keyboard. Every place gets a window of its own,
    // because Escape uses the window up.
    const QList<std::pair<const char*, std::function<QWidget*(BugReportForm&)>>> places = {
        {"description", [](BugReportForm& form) -> QWidget* { return form.descriptionEdit(); }},
        {"reply address", [](BugReportForm& form) -> QWidget* { return form.emailEdit(); }},
        {"log box", [](BugReportForm& form) -> QWidget* { return form.includeLogBox(); }},
        {"Cancel", [](BugReportForm& form) -> QWidget* { return form.cancelButton(); }},
    };
    for (const auto& [name, place] : places) {
        SCOPED_TRACE(name);
        // A guarded pointer, since the window may delete itself when it closes. It then reads as
        // null, the wait below accepts that as gone, and deleting null does nothing; a window that
        // was only hidden is freed by that same delete.
        QPointer<BugReportWindow> window = new BugReportWindow(services, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 60000));
        // With text in the form, Escape is tested where something would be lost: it has to close
        // all the same.
        window->form()->descriptionEdit()->setPlainText(QStringLiteral("It broke"));
        QWidget* target = place(*window->form());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!window || !window->isVisible(), 60000);
        delete window;
    }

    QPointer<BugReportWindow> sending = new BugReportWindow(services, nullptr);
    sending->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sending, 60000));
    sending->form()->descriptionEdit()->setPlainText(QStringLiteral("It broke"));
    sending->form()->sendButton()->click();
    // A disabled Cancel is the sign that the send has begun; without it, a window that stays open
    // would prove nothing about sending.
    ASSERT_FALSE(sending->form()->cancelButton()->isEnabled()) << "not sending; nothing to see here";
    QTest::keyClick(sending->form()->descriptionEdit(), Qt::Key_Escape);
    // Gives a close that was only queued by the key the chance to happen before the window is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sending && sending->isVisible()) << "the report on its way went with the window";
    delete sending;
}

TEST(XdgEmailComposerTest, TheToolsExitStatusOrItsStayingDecides)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString staying = dir.filePath(QStringLiteral("staying-mail-tool"));
    {
        QFile script(staying);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The shell writes down its process number and then becomes sleep through exec, which
        // keeps that number. The file therefore names the process that is still running when the
        // test wants to end it.
        script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\nexec sleep 60\n")
                         .arg(dir.filePath(QStringLiteral("pid")))
                         .toUtf8());
    }
    // A newly written file is not executable, so the owner's right to run it is added after the
    // inner block has closed the file; Linux refuses to run a program that is still open for
    // writing.
    QFile::setPermissions(staying, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first two programs exit with 0 and 1 well within their minute, the third cannot be
    // started and must be named in the reason, and the last sleeps 60 seconds against a patience
    // of 200 ms, so it is still running when the composer decides.
    const struct {
        QString program;
        int patienceMs;
        bool opened;
        const char* reason;
    } cases[] = {
        {QStringLiteral("true"), 60000, true, ""},
        {QStringLiteral("false"), 60000, false, "bad arguments"},
        {QStringLiteral("quorvane-no-such-mail-tool"), 60000, false, "quorvane-no-such-mail-tool"},
        {staying, 200, true, ""},
    };
    MailDraft draft;
    draft.mailto = QUrl(QStringLiteral("mailto:support@example.org?subject=x"));
    for (const auto& c : cases) {
        XdgEmailComposer composer(c.program, c.patienceMs);
        // A counter and not a flag, so that an answer given twice is noticed.
        int answers = 0;
        bool opened = false;
        QString reason;
        composer.compose(draft, [&](bool ok, const QString& error) {
            ++answers;
            opened = ok;
            reason = error;
        });
        QTRY_VERIFY_WITH_TIMEOUT(answers > 0, 30000);
        EXPECT_EQ(opened, c.opened) << c.program.toStdString();
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.reason))) << reason.toStdString();
        EXPECT_EQ(answers, 1);
    }
    // The staying tool is ours to end.
    QFile pid(dir.filePath(QStringLiteral("pid")));
    // The shell creates the file before echo fills it, and the composer's 200 ms may be over
    // before either happens, so the wait is for content and not just for the file.
    QTRY_VERIFY_WITH_TIMEOUT(pid.exists() && pid.size() > 0, 30000);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const int staysAs = pid.readAll().trimmed().toInt();
    // A number that cannot be read becomes 0, and kill() with 0 would signal the test's own
    // process group, so only a positive one may go further.
    ASSERT_GT(staysAs, 0);
    ::kill(staysAs, SIGTERM);
}

// A text of any length reaches the mail program: a short one as the body,
// one too long for an argument of a program as an attached private file
// holding exactly the text; without a folder to write it to, the failure
// says why.
TEST(XdgEmailComposerTest, ALongTextGoesAsAPrivateAttachment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tool = dir.filePath(QStringLiteral("recording-mail-tool"));
    const QString record = dir.filePath(QStringLiteral("arguments"));
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes each argument followed by a zero byte, so blanks and line feeds inside an
        // argument cannot be mistaken for its end. arg() fills in %1 and leaves the %s for printf.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\n").arg(record).toUtf8());
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString folder = dir.filePath(QStringLiteral("texts"));
    // A leftover from an earlier run, which setLongTextFolder() has to clear away.
    QDir().mkpath(folder + QStringLiteral("/text-old"));

    // 204,800 letters of two UTF-8 bytes each and four bytes for the ending make 409,604 bytes,
    // well over the 128 KiB that Linux usually allows a single argument. The ending shows whether
    // the tail of the text arrived.
    const QString longText = QString(200 * 1024, u'\u00E9') + QStringLiteral("\nend");
    // The second case fills the body to exactly maxBodyBytes, one byte a letter, and still goes as
    // an argument: the limit itself is included.
    const struct {
        const char* what;
        QString body;
        QString folder;
        bool opened;
        bool attached;
    } cases[] = {
        {"short", QStringLiteral("hello"), folder, true, false},
        {"at the limit", QString(XdgEmailComposer::maxBodyBytes, u'a'), folder, true, false},
        {"long", longText, folder, true, true},
        {"long, nowhere to write it", longText, QString(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case would find the arguments recorded by the one before, and the check
        // that no draft was opened would fail.
        QFile::remove(record);
        XdgEmailComposer composer(tool, 60000);
        composer.setLongTextFolder(c.folder);
        if (!c.folder.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/text-old"))) << "an earlier run's files go";
        MailDraft draft;
        draft.body = c.body;
        // Stays empty until the callback runs, which tells no answer yet from an answer of false.
        std::optional<std::pair<bool, QString>> answer;
        composer.compose(draft, [&](bool ok, const QString& error) { answer = {ok, error}; });
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
        EXPECT_EQ(answer->first, c.opened) << answer->second.toStdString();
        if (!c.opened) {
            EXPECT_TRUE(answer->second.contains(QStringLiteral("too long"))) << answer->second.toStdString();
            EXPECT_FALSE(QFileInfo::exists(record)) << "no draft without its text";
            continue;
        }
        QFile recorded(record);
        ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
        QList<QByteArray> args = recorded.readAll().split('\0');
        // The zero byte after the last argument makes split() return one empty piece more:
        // "--body", "hello" and nothing. That piece is no argument.
        args.removeLast();
        if (!c.attached) {
            EXPECT_EQ(args, (QList<QByteArray>{"--body", c.body.toUtf8()}));
            continue;
        }
        ASSERT_EQ(args.size(), 2);
        EXPECT_EQ(args[0], "--attach");
        const QString path = QString::fromUtf8(args[1]);
        EXPECT_TRUE(path.startsWith(folder + QLatin1Char('/'))) << path.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral("/Text.txt")));
        QFile text(path);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(text.readAll(), c.body.toUtf8());
        // The mask keeps only the rights of the group and of others, none of which may be set;
        // what the owner may do is left open.
        EXPECT_EQ(text.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
        // The folder that holds the file is checked as well, so that others can neither list it
        // nor enter it.
        EXPECT_EQ(QFileInfo(QFileInfo(path).path()).permissions()
                      & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
    }
}

// Each part of a draft is an argument of its own, the address last.
TEST(XdgEmailComposerTest, TheDraftTravelsAsSeparateArguments)
{
    MailDraft report;
    report.mailto = QUrl(QStringLiteral("mailto:support@example.org?subject=Bug report&body=It broke; rm -rf ~"));
    const QStringList reportArguments = XdgEmailComposer::arguments(report);
    ASSERT_EQ(reportArguments.size(), 1);
    // Compared as parsed addresses, because the argument is the encoded form and need not match
    // the text typed above. The semicolon and the blanks stay inside this one argument.
    EXPECT_EQ(QUrl(reportArguments.first()), report.mailto);
    EXPECT_TRUE(reportArguments.first().startsWith(QStringLiteral("mailto:")));
    MailDraft shared;
    // A body that looks like an option has to remain the value after "--body". This draft has no
    // mailto address, so the list ends with the attachment's path.
    shared.body = QStringLiteral("--attach /etc/passwd");
    shared.attachments = {QStringLiteral("/tmp/a b.png")};
    EXPECT_EQ(XdgEmailComposer::arguments(shared),
              (QStringList{QStringLiteral("--body"), QStringLiteral("--attach /etc/passwd"), QStringLiteral("--attach"),
                           QStringLiteral("/tmp/a b.png")}));
}

} // namespace
