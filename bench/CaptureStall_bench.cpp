// How long a copy made in another program holds our GUI thread, for copies
// up to our caps and for owners that ask too much: an 18 MB text (200,000
// lines, each with an address, a phone number, a date and a link), an
// 8 MB copy offered only as RTF, a 3 MB HTML copy with code in it, a
// TARGETS list of 200,000 made-up types, one of 1,000,000 entries going
// round three types, and an owner taking the clipboard 300 times a second.
//
// The whole path is real (an Xvfb with openbox of its own, our X
// connection, reader and store, xclip and the helper owners), and the
// longest time the event loop took to answer is read by the same watch the
// running program keeps, from the copy until the history has it (or the
// hostile owner is done).
//
//   CaptureStall_bench [--full] [PATH...]
//
// --full: the owner churns for 60 s instead of 5. PATH: only the paths so
// named (text, rtf, html, targets, repeated, churn).
#include "support/StallMeter.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/x11/X11FrontApplication.h"
#include "platform/x11/X11Pasteboard.h"
#include "store/ClipboardManager.h"
#include "store/DiagnosticLogger.h"
#include "store/StoreSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/X11BenchDisplay.h"

#include <cstdio>
#include <functional>
#include <memory>

using namespace quorvane;
using quorvane::test::ForeignClient;
using quorvane::bench::StallMeter;
using quorvane::test::helperPath;

namespace {

constexpr int kTextLines = 200000;

// Lines as people copy them out of a spreadsheet of contacts.
QByteArray contactsText()
{
    QByteArray text;
    text.reserve(kTextLines * 90);
    for (int i = 0; i < kTextLines; ++i)
        text += QStringLiteral("%1 Harbour St, Springfield %2, +1 555 %3-%4, 2025-%5-%6, https://ex.com/%1\n")
                    .arg(i)
                    .arg(10000 + i % 89999)
                    .arg(100 + i % 900)
                    .arg(1000 + i % 9000)
                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    return text;
}

// A word processor's copy of a long report, in RTF alone.
QByteArray reportRtf(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\n"
                     "{\\colortbl;\\red0\\green0\\blue0;}\n\\f0\\fs24\n";
    for (int i = 0; rtf.size() < bytes; ++i)
        rtf += "\\b Section " + QByteArray::number(i) + "\\b0  reports \\i steady\\i0  figures for quarter "
             + QByteArray::number(i % 4 + 1) + " and caf\\'e9 sales of " + QByteArray::number(i * 37 % 1000)
             + " units.\\par\n";
    rtf += "}";
    return rtf;
}

// A page of documentation copied from a browser: HTML with inline code,
// and its text.
std::pair<QByteArray, QByteArray> documentationPage(qsizetype bytes)
{
    QByteArray html = "<html><body>\n";
    QByteArray text;
    for (int i = 0; html.size() < bytes; ++i) {
        html += "<p>Call <code>configure_" + QByteArray::number(i) + "()</code> before <b>start</b>, then read "
              + "<code>state." + QByteArray::number(i) + "</code>.</p>\n";
        text += "Call configure_" + QByteArray::number(i) + "() before start, then read state." + QByteArray::number(i)
              + ".\n";
    }
    html += "</body></html>\n";
    return {html, text};
}

struct Row {
    QString path;
    StallMeter::Result result;
};

class Bench {
public:
    Bench(ClipboardManager& store, X11Pasteboard& pasteboard, const QString& dir)
        : m_store(store)
        , m_pasteboard(pasteboard)
        , m_dir(dir)
    {
    }

    QString file(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }

    bool topHas(const std::function<bool(const ClipboardItem&)>& test) const
    {
        const auto& items = m_store.items();
        return !items.isEmpty() && test(items.first()) && !m_store.hasCapturesInProgress();
    }

    // A copy of ordinary size, taken in once it is on top: what the owners
    // before it left behind is done with by then.
    bool settleWithMarker(const QString& marker)
    {
        const QString path = file(QStringLiteral("marker"), marker.toUtf8());
        ForeignClient xclip(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                      QStringLiteral("clipboard"), QStringLiteral("-i"), path});
        StallMeter meter;
        return meter.runUntil([&] { return topHas([&](const ClipboardItem& i) { return i.content == marker; }); },
                              std::chrono::minutes(2))
            .finished;
    }

    StallMeter::Result xclipCopy(const QString& path, const QString& target,
                                 const std::function<bool(const ClipboardItem&)>& arrived)
    {
        QStringList args{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
        if (!target.isEmpty())
            args << QStringLiteral("-t") << target;
        args << QStringLiteral("-i") << path;
        StallMeter meter;
        ForeignClient xclip(QStringLiteral("xclip"), args);
        return meter.runUntil([&] { return topHas(arrived); });
    }

    StallMeter::Result rawCopy(const QStringList& offers, const std::function<bool(const ClipboardItem&)>& arrived)
    {
        StallMeter meter;
        ForeignClient owner(helperPath(QStringLiteral("qvrawowner")), offers, {}, /*keepInputOpen=*/true);
        return meter.runUntil([&] { return topHas(arrived); });
    }

    // A hostile owner of TARGETS: done once the change it made has been
    // read as far as it is going to be.
    StallMeter::Result targets(int entries, int distinct)
    {
        const qint64 before = m_pasteboard.changeCount();
        StallMeter meter;
        ForeignClient owner(helperPath(QStringLiteral("qvhostileowner")),
                            {QStringLiteral("targets"), QString::number(entries), QString::number(distinct)}, {},
                            /*keepInputOpen=*/true);
        return meter.runUntil([&] { return m_pasteboard.changeCount() > before && !m_store.hasCapturesInProgress(); });
    }

    // An owner taking the clipboard `rate` times a second for `seconds`,
    // then a copy of ours: the stall counts until that copy is in.
    StallMeter::Result churn(int rate, int seconds)
    {
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        auto owner = std::make_unique<ForeignClient>(helperPath(QStringLiteral("qvhostileowner")),
                                                     QStringList{QStringLiteral("churn"), QString::number(rate)},
                                                     QByteArray(), /*keepInputOpen=*/true);
        meter.runUntil([&] { return clock.elapsed() >= seconds * 1000; }, std::chrono::minutes(10));
        owner->process().write("exit\n");
        owner.reset();
        const QString marker = QStringLiteral("after the churn");
        const QString path = file(QStringLiteral("after-churn"), marker.toUtf8());
        ForeignClient xclip(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                      QStringLiteral("clipboard"), QStringLiteral("-i"), path});
        return meter.runUntil([&] { return topHas([&](const ClipboardItem& i) { return i.content == marker; }); });
    }

private:
    ClipboardManager& m_store;
    X11Pasteboard& m_pasteboard;
    QString m_dir;
};

void print(const Row& row)
{
    std::printf("%-34s %9.0f ms  %-8s %9.0f ms  %s\n", qPrintable(row.path), row.result.longestMs,
                row.result.finished ? "" : "UNDONE", row.result.totalMs, qPrintable(row.result.step));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    bool full = false;
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--full"))
            full = true;
        else
            only << arg;
    }
    const bench::X11BenchDisplay dir("CaptureStall_bench", argv[0], /*withWindowManager=*/true);
    if (!dir.ready())
        return 0;
    QApplication app(argc, argv);
    DiagnosticLogger::shared().setLogDirectory(dir.path());
    X11Pasteboard pasteboard;
    X11FrontApplication front;
    if (!pasteboard.isAvailable()) {
        std::printf("CaptureStall_bench skipped: the X11 clipboard is not available.\n");
        return 0;
    }
    UserDefaults defaults;
    StoreSettings settings;
    settings.saveHistoryToDisk = false; // measured on its own
    // Categories on, as they cost the most.
    settings.aiFeaturesEnabled = true;
    settings.autoCategorizeEnabled = true;
    settings.save(defaults);
    ClipboardManager::Timings timings;
    timings.screenshotScanMs = 0;
    ClipboardManager store({&pasteboard, &front, &defaults, &Clock::system(), dir.path(), timings});
    Bench paths(store, pasteboard, dir.path());

    const auto wanted = [&](const char* name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    std::printf("%-34s %12s  %-8s %12s  %s\n", "path", "longest stall", "", "until done", "step that held the loop");
    int round = 0;
    auto settle = [&] {
        if (!paths.settleWithMarker(QStringLiteral("settled %1").arg(++round)))
            std::printf("(an ordinary copy after it did not arrive)\n");
    };
    settle();

    if (wanted("text")) {
        const QByteArray text = contactsText();
        const QString path = paths.file(QStringLiteral("contacts.txt"), text);
        const qsizetype chars = QString::fromUtf8(text).size();
        print({QStringLiteral("text %1 MB").arg(text.size() / 1e6, 0, 'f', 1),
               paths.xclipCopy(path, {}, [&](const ClipboardItem& i) { return i.content.size() == chars; })});
        settle();
    }
    if (wanted("rtf")) {
        const QByteArray rtf = reportRtf(8 << 20);
        const QString path = paths.file(QStringLiteral("report.rtf"), rtf);
        print({QStringLiteral("RTF only %1 MB").arg(rtf.size() / 1e6, 0, 'f', 1),
               paths.xclipCopy(path, QStringLiteral("text/rtf"),
                               [&](const ClipboardItem& i) { return i.rtfData() && i.rtfData()->size() == rtf.size(); })});
        settle();
    }
    if (wanted("html")) {
        const auto [html, text] = documentationPage(3 << 20);
        const QString htmlPath = paths.file(QStringLiteral("page.html"), html);
        const QString textPath = paths.file(QStringLiteral("page.txt"), text);
        print({QStringLiteral("HTML %1 MB with code").arg(html.size() / 1e6, 0, 'f', 1),
               paths.rawCopy({QStringLiteral("UTF8_STRING=") + textPath, QStringLiteral("text/html=") + htmlPath},
                             [&](const ClipboardItem& i) { return i.htmlData() && i.htmlData()->size() == html.size(); })});
        settle();
    }
    if (wanted("targets")) {
        print({QStringLiteral("TARGETS of 200,000 types"), paths.targets(200000, 200000)});
        settle();
    }
    if (wanted("repeated")) {
        print({QStringLiteral("TARGETS of 1,000,000 entries"), paths.targets(1000000, 3)});
        settle();
    }
    if (wanted("churn")) {
        const int seconds = full ? 60 : 5;
        print({QStringLiteral("300 owners a second for %1 s").arg(seconds), paths.churn(300, seconds)});
        settle();
    }
    return 0;
}
