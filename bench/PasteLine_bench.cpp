// How soon each way of asking the program for a paste lands in a real
// program, and lets the keys typed after it through: for every paste kind
// (a quick Ctrl+V, a pick by Return or digit, board keys, a board panel
// row's Return, Ctrl+Shift+V, queue steps) into a stock xterm, Mousepad
// (GTK 3) and a Qt line edit, the time from the chord to the pasted text
// complete in the window, and to the first key typed 20 ms after the chord
// there; beside the same text typed by a plain `xdotool type` into the same
// window, and the ratio of the two. Both clocks start as the xdotool that
// types the keys is started, so both hold its start-up.
//
//   PasteLine_bench [rounds]      (default 3; medians are reported)
//
// The program is $QUORVANE_BINARY, else src/quorvane beside this build's
// bench folder; it runs on an Xvfb of its own with openbox, in a home of its
// own. A paste that lands in the wrong order is still timed, and marked; one
// whose text never comes whole (an item lost or pasted twice) is counted.
#include "support/ProgramBench.h"
#include "support/X11BenchDisplay.h"

#include "PasteDesk.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

// Last: it brings Xlib's macros.
#include "HeldKeys.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// The key typed after each paste, and when.
const QChar kKey = QLatin1Char('x');
constexpr int kKeyAfterMs = 20;

struct Landing {
    std::optional<double> textMs; // the whole text is in
    std::optional<double> keyMs;  // the key typed after it is in
    bool inOrder = false;
};

// Starts xdotool with `words` and watches `target` until `text` and the key
// are both in it.
Landing watch(TextTarget& target, const QStringList& words, const QString& text)
{
    Landing out;
    QProcess typist;
    QElapsedTimer clock;
    clock.start();
    typist.start(QStringLiteral("xdotool"), words);
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && (!out.textMs || !out.keyMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const QString now = target.text();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!out.textMs && now.contains(text))
            out.textMs = ms;
        if (!out.keyMs && now.contains(kKey))
            out.keyMs = ms;
        QThread::usleep(200);
    }
    typist.waitForFinished(15000);
    out.inOrder = target.text() == text + kKey;
    return out;
}

// The same text typed as a user types it; a control byte (the xterm's
// Ctrl+V) as its key.
QStringList typedPlainly(const QString& text)
{
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20; }))
        return {QStringLiteral("type"), text + kKey};
    return {QStringLiteral("key"), QStringLiteral("ctrl+v"), QString(kKey)};
}

std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ms(std::optional<double> value)
{
    char out[32];
    if (!value)
        return "-";
    std::snprintf(out, sizeof out, "%.1f", *value);
    return out;
}

std::string ratio(std::optional<double> paste, std::optional<double> typed)
{
    char out[32];
    if (!paste || !typed || *typed <= 0)
        return "-";
    std::snprintf(out, sizeof out, "%.2f", *paste / *typed);
    return out;
}

struct Cell {
    std::vector<double> pasteText, pasteKey, typedText, typedKey;
    int outOfOrder = 0;
    int missed = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bench::PrivateHome home;
    const bench::X11BenchDisplay display("PasteLine_bench", argv[0], /*withWindowManager=*/true,
                                         {"Xvfb", "xclip", "xdotool", "xterm", "openbox"});
    if (!display.ready())
        return 0;
    QApplication app(argc, argv);
    const QString program = bench::benchedProgram("PasteLine_bench");
    if (program.isEmpty())
        return 0;
    if (!Mousepad::installed()) {
        std::printf("PasteLine_bench skipped: mousepad and at-spi2-core are needed.\n");
        return 0;
    }
    qputenv("QUORVANE_BINARY", program.toLocal8Bit());

    PasteDesk desk;
    QString problem;
    if (!desk.waitReady(&problem)) {
        std::printf("PasteLine_bench skipped: %s\n", qPrintable(problem));
        return 0;
    }

    const QList<PasteDesk::Kind> kinds = desk.kinds();
    std::printf("PasteLine_bench: medians of %d rounds, ms from the start of the xdotool that types the keys;\n"
                "the key is typed %d ms after the paste's chord, and right after the text when typed plainly.\n\n",
                rounds, kKeyAfterMs);
    std::printf("%-32s %-13s %9s %9s %9s %9s %7s %7s  %s\n", "paste", "into", "pasted", "key", "typed", "key",
                "x text", "x key", "notes");
    int serial = 0;
    for (const PasteDesk::Kind& kind : kinds) {
        for (TextTarget* target : desk.targets()) {
            Cell cell;
            for (int round = 0; round < rounds; ++round) {
                const QString tag = QString::number(++serial).rightJustified(2, QLatin1Char('0'));
                std::optional<QString> text;
                if (desk.ready(*target))
                    text = kind.setUp(*target, tag);
                if (!text) {
                    ++cell.missed;
                    continue;
                }
                const Landing pasted = watch(*target, kind.keys() + typedAfter(QString(kKey), kKeyAfterMs), *text);
                // A key the program left held down would change every key
                // typed after it.
                HeldKeys().letGo();
                if (!pasted.textMs || !pasted.keyMs) {
                    ++cell.missed;
                    continue;
                }
                cell.pasteText.push_back(*pasted.textMs);
                cell.pasteKey.push_back(*pasted.keyMs);
                cell.outOfOrder += pasted.inOrder ? 0 : 1;
                if (!desk.ready(*target))
                    continue;
                const Landing typed = watch(*target, typedPlainly(*text), *text);
                if (typed.textMs && typed.keyMs) {
                    cell.typedText.push_back(*typed.textMs);
                    cell.typedKey.push_back(*typed.keyMs);
                }
            }
            QString notes;
            if (cell.outOfOrder)
                notes += QStringLiteral("%1 of %2 out of order ").arg(cell.outOfOrder).arg(rounds);
            if (cell.missed)
                notes += QStringLiteral("%1 of %2 never came whole").arg(cell.missed).arg(rounds);
            const auto pasteText = median(cell.pasteText), pasteKey = median(cell.pasteKey);
            const auto typedText = median(cell.typedText), typedKey = median(cell.typedKey);
            std::printf("%-32s %-13s %9s %9s %9s %9s %7s %7s  %s\n", qPrintable(kind.name), qPrintable(target->name()),
                        ms(pasteText).c_str(), ms(pasteKey).c_str(), ms(typedText).c_str(), ms(typedKey).c_str(),
                        ratio(pasteText, typedText).c_str(), ratio(pasteKey, typedKey).c_str(), qPrintable(notes));
            std::fflush(stdout);
        }
    }
    return 0;
}
