// The AT-SPI2 reader against real accessible Qt text fields: a session bus
// and an accessibility bus of the test's own (the desktop's bus launcher),
// and a foreign application whose fields hold text with a selection.
#include "PrivateBus.h"
#include "TestEnvironment.h"
#include "XvfbServer.h"
#include "platform/atspi/AtspiSurroundingTextReader.h"

#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::test::PrivateBus;

namespace {

// Starts a text field in a separate process, reads it through AtspiSurroundingTextReader and
// compares the words found around the selection. The fixture builds its parts in a fixed order:
// the private session bus, the launcher on that bus, a wait for the org.a11y.Bus name, and then
// the reader. A test starts its field program, waits for its ready line and polls read() with that
// program's process id, because the application may appear on the accessibility bus later than its
// window. The last test has no fixture and covers a session bus that cannot be reached.
const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// A program started with the private session bus in its environment;
// ended by its id when the test is done.
class Program {
public:
    Program(const QString& program, const QStringList& args, const QString& sessionBus)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
        // Qt otherwise waits for an assistive technology to be switched on before it exposes its
        // widgets.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // An inherited address would lead the program to the desktop's accessibility bus instead
        // of the one announced on the private session bus.
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        // Only stderr is passed through; stdout stays with this object, where waitForLine() reads
        // it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, args);
        m_process.waitForStarted(5000);
    }
    ~Program()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // End of input comes first, then the terminate request, and kill() only if three seconds
        // pass without an exit.
        m_process.closeWriteChannel();
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    qint64 pid() const { return m_process.processId(); }
    // Gathers stdout across polls, since a line may arrive in pieces. The bytes match anywhere in
    // the output, so "already" would satisfy a wait for "ready".
    bool waitForLine(const QByteArray& line)
    {
        return quorvane::test::waitUntil([&] {
            m_process.waitForReadyRead(50);
            m_output += m_process.readAllStandardOutput();
            return m_output.contains(line);
        }, 60000);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

class AtspiReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and the test body does not run, so the null reader is not
        // touched.
        if (!QFileInfo(kLauncher).isExecutable() || quorvane::test::daemonProgram().isEmpty())
            GTEST_SKIP() << "at-spi2-core or dbus-daemon is not installed";
        QString error;
        ASSERT_TRUE(session.start(&error)) << error.toStdString();
        launcher = std::make_unique<Program>(kLauncher, QStringList{QStringLiteral("--launch-immediately")},
                                             session.address());
        sessionClient = std::make_unique<QDBusConnection>(session.connect());
        // The launcher takes its name some time after its process has started, and the reader is
        // built only once the name is there.
        ASSERT_TRUE(quorvane::test::waitUntil(
            [&] { return sessionClient->interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")); }, 60000))
            << "the accessibility bus never came up";
        reader = std::make_unique<AtspiSurroundingTextReader>(*sessionClient);
    }

    // The caller must hold the returned pointer for as long as it reads: destroying it ends the
    // application.
    std::unique_ptr<Program> field(const QStringList& args)
    {
        auto program = std::make_unique<Program>(quorvane::test::helperPath(QStringLiteral("qvtextfield")), args,
                                                 session.address());
        EXPECT_TRUE(program->waitForLine("ready"));
        return program;
    }

    // Reads until the application has made itself known on the bus.
    SurroundingText readWhenRegistered(qint64 pid, const QString& selected)
    {
        SurroundingText text;
        quorvane::test::waitUntil([&] {
            // Each attempt replaces the one before, so after a timeout the caller gets the last
            // failed result with its trace, which the tests can print.
            text = reader->read(pid, selected, 60, 30);
            return text.found;
        }, 60000);
        return text;
    }

    static QStringList events(const SurroundingText& text)
    {
        QStringList out;
        for (const SurroundingText::Step& step : text.trace)
            out.append(step.event);
        return out;
    }

    // Members are destroyed in reverse order: reader and client go first, then the launcher, and
    // the bus they all used goes last.
    PrivateBus session;
    std::unique_ptr<Program> launcher;
    std::unique_ptr<QDBusConnection> sessionClient;
    std::unique_ptr<AtspiSurroundingTextReader> reader;
};

TEST_F(AtspiReaderTest, TheWordsAroundASelectionInAQtField)
{
    EXPECT_TRUE(reader->isAvailable());
    // "alpha " is six characters long, so a selection at 6 of length 4 is exactly "beta".
    auto app = field({QStringLiteral("--text"), QStringLiteral("alpha beta gamma"), QStringLiteral("--select"),
                      QStringLiteral("6"), QStringLiteral("4")});
    const SurroundingText text = readWhenRegistered(app->pid(), QStringLiteral("beta"));
    ASSERT_TRUE(text.found) << events(text).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(text.before, QStringLiteral("alpha "));
    EXPECT_EQ(text.after, QStringLiteral(" gamma"));
    EXPECT_TRUE(events(text).contains(QStringLiteral("AX_CTX_STRATEGY_NATIVE")));
    for (const SurroundingText::Step& step : text.trace)
        for (const QString& value : step.details)
            EXPECT_FALSE(value.contains(QStringLiteral("alpha"))) << "the log never holds the text";
}

TEST_F(AtspiReaderTest, OnlyTheAskedLengthsAreRead)
{
    // A hundred letters and a space put "beta" at position 101. Of the 60 characters asked for
    // before it, one is the space and 59 are letters; of the 30 after it, one is the space and 29
    // are letters.
    const QString longText = QStringLiteral("%1 beta %2").arg(QString(100, QLatin1Char('a')), QString(100, QLatin1Char('z')));
    auto app = field({QStringLiteral("--text"), longText, QStringLiteral("--select"), QStringLiteral("101"),
                      QStringLiteral("4")});
    const SurroundingText text = readWhenRegistered(app->pid(), QStringLiteral("beta"));
    ASSERT_TRUE(text.found);
    EXPECT_EQ(text.before, QString(59, QLatin1Char('a')) + QLatin1Char(' '));
    EXPECT_EQ(text.after, QLatin1Char(' ') + QString(29, QLatin1Char('z')));
}

TEST_F(AtspiReaderTest, APasswordFieldIsNeverRead)
{
    auto app = field({QStringLiteral("--text"), QStringLiteral("user name"), QStringLiteral("--password"),
                      QStringLiteral("hunter2 secret"), QStringLiteral("--select"), QStringLiteral("0"), QStringLiteral("7")});
    const SurroundingText text = readWhenRegistered(app->pid(), QStringLiteral("hunter2"));
    // found means that the field was reached, not that text was taken from it, so polling stops
    // here although before and after stay unset.
    ASSERT_TRUE(text.found);
    EXPECT_FALSE(text.before);
    EXPECT_FALSE(text.after);
    EXPECT_TRUE(events(text).contains(QStringLiteral("AX_CTX_SKIP_SECURE")));
}

TEST_F(AtspiReaderTest, AProcessWithoutAccessibleWindowsGivesNothing)
{
    // Calls read() directly, because polling for a process that should not be found would last the
    // full minute.
    const SurroundingText text = reader->read(QCoreApplication::applicationPid() + 100000, QStringLiteral("beta"), 60, 30);
    EXPECT_FALSE(text.found);
    EXPECT_TRUE(events(text).contains(QStringLiteral("AX_CTX_ALL_STRATEGIES_FAILED")));
}

TEST(AtspiReaderWithoutBusTest, ReportsUnavailableAndReadsNothing)
{
    // A session bus that is not there: no accessibility bus can be found.
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                         QStringLiteral("atspi-test-none"));
    AtspiSurroundingTextReader reader(none);
    EXPECT_FALSE(reader.isAvailable());
    const SurroundingText text = reader.read(1, QStringLiteral("beta"), 60, 30);
    EXPECT_FALSE(text.found);
    ASSERT_FALSE(text.trace.isEmpty());
    EXPECT_EQ(text.trace.first().event, QStringLiteral("AX_CTX_UNAVAILABLE"));
    // Qt keeps connections in a table under their names, so the entry is removed by the name it
    // was opened with.
    QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test-none"));
}

} // namespace
