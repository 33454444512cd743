// The clipboard server against real pasting programs (xclip, a manager of
// another process) and a pasting program the test plays itself on a raw X
// connection, on an X server of the test's own.
#include "platform/x11/X11ClipboardServer.h"

#include "TestEnvironment.h"
#include "XvfbServer.h"

#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using Selection = ClipboardServer::Selection;

const QString kXclip = QStringLiteral("xclip");

// What a program reading `selection` gets for `target`; `exitCode` is
// xclip's (not 0 when the target was refused). Runs with the test's own
// thread blocked: only the server's thread can answer.
QByteArray xclipRead(const QString& target, int* exitCode = nullptr, const QString& selection = QStringLiteral("clipboard"))
{
    int rc = -1;
    const QByteArray out = runTool(kXclip, {QStringLiteral("-selection"), selection, QStringLiteral("-o"),
                                            QStringLiteral("-t"), target}, &rc);
    if (exitCode)
        *exitCode = rc;
    return out;
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QString longText(qsizetype bytes)
{
    QString text;
    const QString line = QStringLiteral("Zeile %1 mit Umlauten äöü und einem Häkchen ✓\n");
    for (int i = 0; text.size() * 1.1 < bytes; ++i)
        text += line.arg(i);
    return text;
}

// A server that waits for slow programs: a busy machine can hold a reader
// still for seconds, and only the tests of the time-outs are about giving up.
X11ClipboardServerOptions patientOptions()
{
    X11ClipboardServerOptions options;
    options.transferTimeoutMs = patienceMs;
    options.primaryReadTimeoutMs = patienceMs;
    options.managerSaveTimeoutMs = patienceMs;
    return options;
}

// What the server told, in order, recorded on its own thread.
class Told {
public:
    struct Entry {
        enum Kind { requested, delivered, lost } kind;
        quint64 offer;
        QString target;
    };

    explicit Told(ClipboardServer& server)
    {
        QObject::connect(&server, &ClipboardServer::requested, &server,
                         [this](quint64 offer, const QString& target) { add({Entry::requested, offer, target}); },
                         Qt::DirectConnection);
        QObject::connect(&server, &ClipboardServer::delivered, &server,
                         [this](quint64 offer, const QString& target) { add({Entry::delivered, offer, target}); },
                         Qt::DirectConnection);
        QObject::connect(&server, &ClipboardServer::lost, &server,
                         [this](quint64 offer) { add({Entry::lost, offer, {}}); }, Qt::DirectConnection);
    }

    int count(Entry::Kind kind, quint64 offer, const QString& target = {}) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Entry& e : m_entries)
            n += e.kind == kind && e.offer == offer && (target.isEmpty() || e.target == target);
        return n;
    }
    int delivered(quint64 offer, const QString& target = {}) const { return count(Entry::delivered, offer, target); }
    int requested(quint64 offer, const QString& target = {}) const { return count(Entry::requested, offer, target); }
    bool wasLost(quint64 offer) const { return count(Entry::lost, offer) > 0; }

    // A request made after everything before it has been told: once the
    // server has told of it, whatever it did not tell before, it never will.
    void settle(quint64 offer)
    {
        const int before = requested(offer, QStringLiteral("TIMESTAMP"));
        xclipRead(QStringLiteral("TIMESTAMP"));
        EXPECT_TRUE(waitUntil([&] { return requested(offer, QStringLiteral("TIMESTAMP")) > before; }));
    }

private:
    void add(const Entry& e)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(e);
    }
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// A pasting program the test plays on a connection of its own: it asks
// for targets and takes the answers as programs do, large ones chunk by
// chunk, and notes in order what reaches it.
class RawRequestor {
public:
    struct Answer {
        bool answered = false;
        bool refused = false;
        bool chunked = false;
        bool complete = false;
        int chunks = 0;
        Atom type = None;
        QByteArray data;
    };

    RawRequestor()
    {
        m_dpy = XOpenDisplay(nullptr);
        m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_dpy, m_window, PropertyChangeMask);
        m_marker = atom("QUORVANE_TEST_MARKER");
        XSync(m_dpy, False);
    }
    ~RawRequestor()
    {
        XDestroyWindow(m_dpy, m_window);
        XCloseDisplay(m_dpy);
    }

    Display* display() const { return m_dpy; }
    Window window() const { return m_window; }
    Atom atom(const char* name) { return XInternAtom(m_dpy, name, False); }
    std::string nameOf(Atom a)
    {
        char* raw = XGetAtomName(m_dpy, a);
        std::string name = raw ? raw : "";
        if (raw)
            XFree(raw);
        return name;
    }

    // Stops after the announcement of a chunked answer, as a program that
    // hangs does: it never asks for the first chunk.
    void setStalling(bool stalling) { m_stalling = stalling; }

    // Asks CLIPBOARD for `target` into `property`.
    void ask(const char* target, const char* property)
    {
        const Atom p = atom(property);
        m_asked[atom(target)] = p;
        m_answers[p] = Answer();
        XConvertSelection(m_dpy, atom("CLIPBOARD"), atom(target), p, m_window, CurrentTime);
        XFlush(m_dpy);
    }

    // Asks for several targets at once (MULTIPLE), each into its own property.
    void askMultiple(const std::vector<std::pair<const char*, const char*>>& pairs, const char* property)
    {
        m_pairs.clear();
        for (const auto& [target, into] : pairs) {
            m_pairs.push_back(atom(target));
            m_pairs.push_back(atom(into));
            m_answers[atom(into)] = Answer();
        }
        m_multipleProperty = atom(property);
        XChangeProperty(m_dpy, m_window, m_multipleProperty, atom("ATOM_PAIR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(m_pairs.data()), int(m_pairs.size()));
        XConvertSelection(m_dpy, atom("CLIPBOARD"), atom("MULTIPLE"), m_multipleProperty, m_window, CurrentTime);
        XFlush(m_dpy);
    }

    // Handles what arrives until `done()` holds; false when patience ran out.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = patienceMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            while (XPending(m_dpy) > 0) {
                XEvent event;
                XNextEvent(m_dpy, &event);
                handle(event);
            }
            if (done())
                return true;
            pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&fd, 1, 100);
        }
        return true;
    }

    Answer answer(const char* property) { return m_answers[atom(property)]; }
    // The pairs as the owner wrote them back: refused ones name no property.
    std::vector<Atom> pairsAnswered() const { return m_pairsAnswered; }
    const std::vector<std::string>& log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    qsizetype logIndex(const std::string& line) const
    {
        const auto it = std::find(m_log.begin(), m_log.end(), line);
        return it == m_log.end() ? -1 : it - m_log.begin();
    }
    // The marker the test sends when the server says a target was delivered.
    Atom markerAtom() const { return m_marker; }

private:
    QByteArray take(Atom property, Atom* type)
    {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Deleting what was read asks a chunking owner for the next chunk.
        XGetWindowProperty(m_dpy, m_window, property, 0, 0x1fffffff, !m_stalling, AnyPropertyType, &actual, &format,
                           &items, &after, &data);
        const int unit = format == 32 ? int(sizeof(long)) : format / 8;
        QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(items) * std::max(unit, 1));
        if (data)
            XFree(data);
        *type = actual;
        return bytes;
    }

    void receive(Atom target, Atom property)
    {
        Answer& a = m_answers[property];
        a.answered = true;
        Atom type = None;
        const QByteArray bytes = take(property, &type);
        if (type == atom("INCR")) {
            a.chunked = true;
            m_log.push_back("chunked " + nameOf(target));
            return;
        }
        a.type = type;
        a.data = bytes;
        a.complete = true;
        m_log.push_back("whole " + nameOf(target));
    }

    void handle(const XEvent& event)
    {
        if (event.type == SelectionNotify && event.xselection.requestor == m_window) {
            const XSelectionEvent& e = event.xselection;
            if (e.target == atom("MULTIPLE")) {
                Atom type = None;
                const QByteArray pairs = take(m_multipleProperty, &type);
                const auto* values = reinterpret_cast<const unsigned long*>(pairs.constData());
                m_pairsAnswered.assign(values, values + pairs.size() / qsizetype(sizeof(long)));
                for (std::size_t i = 0; i + 1 < m_pairsAnswered.size(); i += 2) {
                    if (m_pairsAnswered[i + 1] == None) {
                        m_answers[m_pairs[i + 1]].answered = true;
                        m_answers[m_pairs[i + 1]].refused = true;
                        m_log.push_back("refused " + nameOf(m_pairsAnswered[i]));
                    } else {
                        receive(m_pairsAnswered[i], m_pairsAnswered[i + 1]);
                    }
                }
                return;
            }
            if (e.property == None) {
                Answer& a = m_answers[m_asked[e.target]];
                a.answered = true;
                a.refused = true;
                m_log.push_back("refused " + nameOf(e.target));
                return;
            }
            receive(e.target, e.property);
            return;
        }
        if (event.type == PropertyNotify && event.xproperty.window == m_window
            && event.xproperty.state == PropertyNewValue) {
            const auto it = m_answers.find(event.xproperty.atom);
            if (it == m_answers.end() || !it->second.chunked || it->second.complete || m_stalling)
                return;
            Answer& a = it->second;
            Atom type = None;
            const QByteArray chunk = take(event.xproperty.atom, &type);
            if (chunk.isEmpty()) {
                a.complete = true;
                m_log.push_back("end " + targetOf(event.xproperty.atom));
            } else {
                a.type = type;
                a.data.append(chunk);
                ++a.chunks;
            }
            return;
        }
        if (event.type == ClientMessage && event.xclient.message_type == m_marker)
            m_log.push_back("marker " + nameOf(Atom(event.xclient.data.l[0])));
    }

    std::string targetOf(Atom property)
    {
        for (const auto& [target, p] : m_asked)
            if (p == property)
                return nameOf(target);
        for (std::size_t i = 0; i + 1 < m_pairs.size(); i += 2)
            if (m_pairs[i + 1] == property)
                return nameOf(m_pairs[i]);
        return {};
    }

    Display* m_dpy = nullptr;
    Window m_window = None;
    Atom m_marker = None;
    bool m_stalling = false;
    std::map<Atom, Atom> m_asked; // target -> property
    std::map<Atom, Answer> m_answers; // by property
    std::vector<Atom> m_pairs;
    std::vector<Atom> m_pairsAnswered;
    Atom m_multipleProperty = None;
    std::vector<std::string> m_log;
};

// Sends `requestor` a marker naming the target, on a connection of its own,
// from the very slot told of a delivery: it must reach the program after
// every byte of the target. The slot may run until the server is gone, so
// what it uses is shared with it.
class DeliveryMarker {
public:
    DeliveryMarker(ClipboardServer& server, RawRequestor& requestor)
    {
        auto target = std::make_shared<Target>(requestor.window(), requestor.markerAtom());
        QObject::connect(&server, &ClipboardServer::delivered, &server, [target](quint64, const QString& name) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = target->window;
            e.xclient.message_type = target->marker;
            e.xclient.format = 32;
            e.xclient.data.l[0] = long(XInternAtom(target->dpy, name.toUtf8().constData(), False));
            XSendEvent(target->dpy, target->window, False, NoEventMask, &e);
            XFlush(target->dpy);
        }, Qt::DirectConnection);
    }

private:
    struct Target {
        Target(Window window, Atom marker) : dpy(XOpenDisplay(nullptr)), window(window), marker(marker) {}
        ~Target() { XCloseDisplay(dpy); }
        Display* dpy;
        Window window;
        Atom marker;
    };
};

PasteboardPayload everyKindOfContent(const QString& text, const QByteArray& png)
{
    PasteboardPayload payload;
    payload.set(QStringLiteral("text/html"), "<b>fett</b> café");
    payload.set(QStringLiteral("text/rtf"), "{\\rtf1 caf\\'e9}");
    payload.set(QStringLiteral("image/png"), png);
    payload.set(QStringLiteral("text/uri-list"), "file:///tmp/a%20b.txt\r\n");
    payload.set(QStringLiteral("x-special/gnome-copied-files"), "copy\nfile:///tmp/a%20b.txt");
    payload.set(QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray());
    payload.set(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    payload.setPlainText(text);
    return payload;
}

QStringList targetsListed(const QString& selection = QStringLiteral("clipboard"))
{
    int rc = -1;
    const QByteArray out = xclipRead(QStringLiteral("TARGETS"), &rc, selection);
    EXPECT_EQ(rc, 0);
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class X11ClipboardServerTest : public ::testing::Test {
protected:
    X11ClipboardServer& server(const X11ClipboardServerOptions& options = patientOptions())
    {
        m_server.reset();
        m_told.reset();
        m_server = std::make_unique<X11ClipboardServer>(options);
        m_told = std::make_unique<Told>(*m_server);
        return *m_server;
    }
    Told& told() { return *m_told; }

    void TearDown() override
    {
        m_server.reset(); // first: its thread tells `m_told` until then
        m_told.reset();
        m_clients.clear();
    }

    // xclip holding `text` as the selection, until another program takes it.
    ForeignClient& xclipOwner(const QByteArray& text, const QString& selection = QStringLiteral("clipboard"))
    {
        m_clients.push_back(std::make_unique<ForeignClient>(
            kXclip, QStringList{QStringLiteral("-quiet"), QStringLiteral("-selection"), selection,
                                QStringLiteral("-i")}, text));
        const bool held = waitUntil([&] {
            int rc = -1;
            return xclipRead(QStringLiteral("UTF8_STRING"), &rc, selection) == text && rc == 0;
        });
        EXPECT_TRUE(held);
        return *m_clients.back();
    }

    std::unique_ptr<X11ClipboardServer> m_server;
    std::unique_ptr<Told> m_told;
    std::vector<std::unique_ptr<ForeignClient>> m_clients;
};

} // namespace

TEST_F(X11ClipboardServerTest, ServesEveryTypeOfContentByteForByte)
{
    const QString text = QStringLiteral("Grüße aus dem Café");
    const QByteArray png = randomBytes(4096);
    const PasteboardPayload payload = everyKindOfContent(text, png);
    const quint64 id = server().offer(Selection::clipboard, payload);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(m_server->current(Selection::clipboard)->id, id);

    const struct {
        const char* target;
        QByteArray bytes;
    } cases[] = {
        {"UTF8_STRING", text.toUtf8()},
        {"text/plain;charset=utf-8", text.toUtf8()},
        {"text/plain", text.toUtf8()},
        {"TEXT", text.toUtf8()},
        {"STRING", text.toLatin1()},
        {"text/html", "<b>fett</b> café"},
        {"text/rtf", "{\\rtf1 caf\\'e9}"},
        {"image/png", png},
        {"text/uri-list", "file:///tmp/a%20b.txt\r\n"},
        {"x-special/gnome-copied-files", "copy\nfile:///tmp/a%20b.txt"},
        {"x-kde-passwordManagerHint", "secret"},
        {"org.nspasteboard.ConcealedType", ""},
    };
    QStringList expectedTargets{QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"), QStringLiteral("MULTIPLE")};
    for (const auto& c : cases) {
        const QString target = QString::fromLatin1(c.target);
        SCOPED_TRACE(c.target);
        int rc = -1;
        EXPECT_EQ(xclipRead(target, &rc), c.bytes);
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(waitUntil([&] { return told().delivered(id, target) > 0; }));
        expectedTargets.append(target);
    }
    QStringList listed = targetsListed();
    listed.sort();
    expectedTargets.sort();
    EXPECT_EQ(listed, expectedTargets);

    // Each read was one delivery, and nothing else was delivered.
    told().settle(id);
    for (const auto& c : cases)
        EXPECT_EQ(told().delivered(id, QString::fromLatin1(c.target)), 1) << c.target;
    EXPECT_EQ(told().delivered(id), int(std::size(cases)));
}

// STRING is Latin-1: a text that does not fit is not offered as STRING, and
// a program asking for it anyway is refused. Neither a refusal nor the
// server's answers about itself are a delivery.
TEST_F(X11ClipboardServerTest, RefusedTargetsAndAnswersAboutItselfAreNotDelivered)
{
    const struct {
        const char* what;
        QString text;
        bool string;
    } cases[] = {
        {"ascii", QStringLiteral("plain words"), true},
        {"latin-1", QStringLiteral("naïve façade ½"), true},
        {"beyond latin-1", QStringLiteral("Häkchen ✓"), false},
        {"beyond the basic plane", QStringLiteral("emoji 😀"), false},
    };
    server();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PasteboardPayload payload;
        payload.setPlainText(c.text);
        payload.set(QStringLiteral("image/png"), randomBytes(64));
        const quint64 id = m_server->offer(Selection::clipboard, payload);
        ASSERT_NE(id, 0u);
        EXPECT_EQ(targetsListed().contains(QStringLiteral("STRING")), c.string);
        int rc = -1;
        const QByteArray string = xclipRead(QStringLiteral("STRING"), &rc);
        if (c.string) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(string, c.text.toLatin1());
        } else {
            EXPECT_NE(rc, 0);
        }
        // Images are served in the type they have, not converted.
        xclipRead(QStringLiteral("image/bmp"), &rc);
        EXPECT_NE(rc, 0);
        xclipRead(QStringLiteral("GTK_TEXT_BUFFER_CONTENTS"), &rc);
        EXPECT_NE(rc, 0);
        told().settle(id);
        for (const char* target : {"STRING", "image/bmp", "GTK_TEXT_BUFFER_CONTENTS", "TARGETS", "TIMESTAMP"})
            EXPECT_EQ(told().requested(id, QString::fromLatin1(target)) > 0, true) << target;
        EXPECT_EQ(told().delivered(id), c.string ? 1 : 0);
    }
}

TEST_F(X11ClipboardServerTest, LargeContentGoesInChunksAndIsDeliveredOnceWhole)
{
    const QString text = longText(6 << 20);
    const QByteArray picture = randomBytes(5 << 20);
    PasteboardPayload payload;
    payload.setPlainText(text);
    payload.set(QStringLiteral("image/png"), picture);
    const quint64 id = server().offer(Selection::clipboard, payload);
    ASSERT_NE(id, 0u);

    int rc = -1;
    EXPECT_EQ(xclipRead(QStringLiteral("UTF8_STRING"), &rc), text.toUtf8());
    EXPECT_EQ(rc, 0);
    const QByteArray read = xclipRead(QStringLiteral("image/png"), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(read.size(), picture.size());
    EXPECT_TRUE(read == picture);
    told().settle(id);
    EXPECT_EQ(told().delivered(id, QStringLiteral("UTF8_STRING")), 1);
    EXPECT_EQ(told().delivered(id, QStringLiteral("image/png")), 1);
    EXPECT_EQ(m_server->transfersInProgress(), 0);
}

// The moment a paste waits for: once `delivered` is told, whatever
// another connection of ours sends the program reaches it after the last
// byte, small answer or chunked.
TEST_F(X11ClipboardServerTest, DeliveredOnlyOnceTheProgramHasEveryByte)
{
    // The text just fits one answer: a request that large reaches the
    // display server in pieces, and a marker sent the moment it is flushed
    // could be handled before its end.
    const QString text = longText(200 << 10);
    const QByteArray picture = randomBytes(3 << 20);
    PasteboardPayload payload;
    payload.setPlainText(text);
    payload.set(QStringLiteral("image/png"), picture);
    const quint64 id = server().offer(Selection::clipboard, payload);
    ASSERT_NE(id, 0u);
    RawRequestor requestor;
    DeliveryMarker marker(*m_server, requestor);

    // A few rounds: the order is the display server's to pick when it
    // is not forced.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        requestor.clearLog();
        requestor.ask("UTF8_STRING", "SMALL");
        requestor.ask("image/png", "LARGE");
        ASSERT_TRUE(requestor.pumpUntil([&] {
            return requestor.logIndex("marker UTF8_STRING") >= 0 && requestor.logIndex("marker image/png") >= 0;
        }));
        EXPECT_LT(requestor.logIndex("whole UTF8_STRING"), requestor.logIndex("marker UTF8_STRING"));
        EXPECT_LT(requestor.logIndex("end image/png"), requestor.logIndex("marker image/png"));
        EXPECT_GE(requestor.logIndex("chunked image/png"), 0);
        EXPECT_FALSE(requestor.answer("SMALL").chunked);
        EXPECT_EQ(requestor.answer("SMALL").data, text.toUtf8());
        const RawRequestor::Answer large = requestor.answer("LARGE");
        EXPECT_GT(large.chunks, 1);
        EXPECT_TRUE(large.data == picture);
        EXPECT_EQ(requestor.nameOf(large.type), "image/png");
        EXPECT_EQ(told().delivered(id, QStringLiteral("UTF8_STRING")), round + 1);
        EXPECT_EQ(told().delivered(id, QStringLiteral("image/png")), round + 1);
    }
}

TEST_F(X11ClipboardServerTest, MultipleAnswersEachTargetAndRefusesWhatIsNotOffered)
{
    const QByteArray picture = randomBytes(2 << 20); // chunked inside MULTIPLE
    PasteboardPayload payload;
    payload.setPlainText(QStringLiteral("mehrere"));
    payload.set(QStringLiteral("text/html"), "<i>mehrere</i>");
    payload.set(QStringLiteral("image/png"), picture);
    const quint64 id = server().offer(Selection::clipboard, payload);
    ASSERT_NE(id, 0u);
    RawRequestor requestor;
    DeliveryMarker marker(*m_server, requestor);

    requestor.askMultiple({{"UTF8_STRING", "P_TEXT"}, {"text/html", "P_HTML"}, {"image/bmp", "P_BMP"},
                           {"TARGETS", "P_TARGETS"}, {"image/png", "P_PNG"}}, "P_MULTIPLE");
    ASSERT_TRUE(requestor.pumpUntil([&] {
        return requestor.answer("P_PNG").complete && requestor.logIndex("marker image/png") >= 0;
    }));
    EXPECT_EQ(requestor.answer("P_TEXT").data, QByteArray("mehrere"));
    EXPECT_EQ(requestor.answer("P_HTML").data, QByteArray("<i>mehrere</i>"));
    EXPECT_TRUE(requestor.answer("P_BMP").refused);
    EXPECT_TRUE(requestor.answer("P_PNG").data == picture);
    const QByteArray targets = requestor.answer("P_TARGETS").data;
    const auto* atoms = reinterpret_cast<const unsigned long*>(targets.constData());
    std::vector<std::string> names;
    for (qsizetype i = 0; i < targets.size() / qsizetype(sizeof(long)); ++i)
        names.push_back(requestor.nameOf(atoms[i]));
    EXPECT_NE(std::find(names.begin(), names.end(), "text/html"), names.end());
    const std::vector<Atom> pairs = requestor.pairsAnswered();
    ASSERT_EQ(pairs.size(), 10u);
    EXPECT_EQ(pairs[5], Atom(None)) << "the refused pair names no property";
    EXPECT_EQ(pairs[1], requestor.atom("P_TEXT"));

    told().settle(id);
    EXPECT_EQ(told().requested(id, QStringLiteral("MULTIPLE")), 1);
    EXPECT_EQ(told().requested(id, QStringLiteral("image/bmp")), 1);
    EXPECT_EQ(told().delivered(id, QStringLiteral("UTF8_STRING")), 1);
    EXPECT_EQ(told().delivered(id, QStringLiteral("text/html")), 1);
    EXPECT_EQ(told().delivered(id, QStringLiteral("image/png")), 1);
    EXPECT_EQ(told().delivered(id), 3);
    EXPECT_LT(requestor.logIndex("whole UTF8_STRING"), requestor.logIndex("marker UTF8_STRING"));
    EXPECT_LT(requestor.logIndex("end image/png"), requestor.logIndex("marker image/png"));
}

TEST_F(X11ClipboardServerTest, AnotherOwnerTakingTheClipboardEndsTheOffer)
{
    PasteboardPayload payload;
    payload.setPlainText(QStringLiteral("ours"));
    const quint64 id = server().offer(Selection::clipboard, payload);
    ASSERT_NE(id, 0u);
    // The server's window, to send it a request later, as a program that
    // still thinks us the owner would.
    RawRequestor requestor;
    const Window ourWindow = XGetSelectionOwner(requestor.display(), requestor.atom("CLIPBOARD"));

    xclipOwner("theirs");
    ASSERT_TRUE(waitUntil([&] { return told().wasLost(id); }));
    EXPECT_FALSE(m_server->current(Selection::clipboard).has_value());

    // A request that reaches us all the same is refused. (Reads while
    // xclip was taking over may have reached us before.)
    const int deliveredBefore = told().delivered(id);
    XEvent request{};
    request.xselectionrequest.type = SelectionRequest;
    request.xselectionrequest.owner = ourWindow;
    request.xselectionrequest.requestor = requestor.window();
    request.xselectionrequest.selection = requestor.atom("CLIPBOARD");
    request.xselectionrequest.target = requestor.atom("UTF8_STRING");
    request.xselectionrequest.property = requestor.atom("STALE");
    request.xselectionrequest.time = CurrentTime;
    XSendEvent(requestor.display(), ourWindow, False, NoEventMask, &request);
    XFlush(requestor.display());
    ASSERT_TRUE(requestor.pumpUntil([&] { return requestor.logIndex("refused UTF8_STRING") >= 0; }));
    EXPECT_EQ(requestor.logIndex("whole UTF8_STRING"), -1);
    EXPECT_EQ(told().delivered(id), deliveredBefore);
}

TEST_F(X11ClipboardServerTest, AnOfferEndsWhenReplacedOrWithdrawnAndAnEmptyOneClears)
{
    PasteboardPayload first;
    first.setPlainText(QStringLiteral("first"));
    PasteboardPayload second;
    second.setPlainText(QStringLiteral("second"));
    const quint64 a = server().offer(Selection::clipboard, first);
    const quint64 b = m_server->offer(Selection::clipboard, second);
    ASSERT_NE(a, 0u);
    EXPECT_GT(b, a);
    EXPECT_TRUE(waitUntil([&] { return told().wasLost(a); }));
    EXPECT_EQ(xclipRead(QStringLiteral("UTF8_STRING")), QByteArray("second"));

    m_server->withdraw(Selection::clipboard, a); // no longer holds it: nothing happens
    EXPECT_EQ(m_server->current(Selection::clipboard)->id, b);
    m_server->withdraw(Selection::clipboard, b);
    EXPECT_TRUE(waitUntil([&] { return told().wasLost(b); }));
    EXPECT_FALSE(m_server->current(Selection::clipboard).has_value());
    int rc = 0;
    xclipRead(QStringLiteral("TARGETS"), &rc);
    EXPECT_NE(rc, 0);

    // An empty offer gives the selection up, whoever holds it.
    xclipOwner("another program's");
    EXPECT_EQ(m_server->offer(Selection::clipboard, PasteboardPayload()), 0u);
    xclipRead(QStringLiteral("TARGETS"), &rc);
    EXPECT_NE(rc, 0);
}

// The point of a server of its own: a paste is answered while the main
// thread is busy, whichever thread made the offer.
TEST_F(X11ClipboardServerTest, ServesWhileTheMainThreadIsBlocked)
{
    server();
    quint64 id = 0;
    std::thread offering([&] {
        PasteboardPayload payload;
        payload.setPlainText(QStringLiteral("from another thread ✓"));
        id = m_server->offer(Selection::clipboard, payload);
    });
    offering.join();
    ASSERT_NE(id, 0u);
    // waitForFinished() keeps this thread from its event loop throughout.
    QProcess paste;
    paste.start(kXclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    ASSERT_TRUE(paste.waitForFinished(patienceMs));
    EXPECT_EQ(paste.readAllStandardOutput(), QStringLiteral("from another thread ✓").toUtf8());
    EXPECT_TRUE(waitUntil([&] { return told().delivered(id, QStringLiteral("UTF8_STRING")) == 1; }));
}

struct LendCase {
    const char* what;
    std::optional<QByteArray> userSelection; // held by another program before the lend
    int lends;                               // one, or a second before the first was given back
    std::optional<QByteArray> takenMeanwhile; // selected by the user after the lend
    std::optional<QByteArray> afterwards;    // PRIMARY once given back
};

TEST_F(X11ClipboardServerTest, LentPrimaryGivesTheUsersSelectionBack)
{
    const QByteArray longSelection = longText(1 << 20).toUtf8(); // sent in chunks
    const LendCase cases[] = {
        {"another program's selection", QByteArray("the user's words ✓"), 1, std::nullopt, QByteArray("the user's words ✓")},
        {"a long selection", longSelection, 1, std::nullopt, longSelection},
        {"lent twice", QByteArray("the user's words"), 2, std::nullopt, QByteArray("the user's words")},
        {"nobody's", std::nullopt, 1, std::nullopt, std::nullopt},
        {"selected anew meanwhile", QByteArray("older"), 1, QByteArray("newer"), QByteArray("newer")},
    };
    server();
    const QString primary = QStringLiteral("primary");
    for (const LendCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_server->offer(Selection::primary, PasteboardPayload()); // nobody's, to begin with
        if (c.userSelection)
            xclipOwner(*c.userSelection, primary);
        quint64 id = 0;
        for (int i = 1; i <= c.lends; ++i) {
            id = m_server->lendPrimary(QStringLiteral("lent %1 ✓").arg(i));
            ASSERT_NE(id, 0u);
            EXPECT_EQ(xclipRead(QStringLiteral("UTF8_STRING"), nullptr, primary), QStringLiteral("lent %1 ✓").arg(i).toUtf8());
        }
        if (c.takenMeanwhile)
            xclipOwner(*c.takenMeanwhile, primary);
        m_server->giveBackPrimary(id);
        int rc = -1;
        const QByteArray now = xclipRead(QStringLiteral("UTF8_STRING"), &rc, primary);
        if (c.afterwards) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(now, *c.afterwards);
        } else {
            EXPECT_NE(rc, 0) << now.constData();
        }
        // Put back by us, the user's text is ours to serve now.
        const auto current = m_server->current(Selection::primary);
        EXPECT_EQ(current.has_value(), c.afterwards && !c.takenMeanwhile);
    }
}

// A selection that is slow to answer or too large is not read: the lend
// goes ahead at once, and gives PRIMARY up afterwards.
TEST_F(X11ClipboardServerTest, ASlowOrHugeUserSelectionIsNotWaitedFor)
{
    X11ClipboardServerOptions options = patientOptions();
    options.primaryReadTimeoutMs = 200;
    options.primaryReadMaxBytes = 1024;
    server(options);
    const QString primary = QStringLiteral("primary");

    xclipOwner(QByteArray(4096, 'x'), primary);
    quint64 id = m_server->lendPrimary(QStringLiteral("lent"));
    ASSERT_NE(id, 0u);
    m_server->giveBackPrimary(id);
    int rc = 0;
    xclipRead(QStringLiteral("UTF8_STRING"), &rc, primary);
    EXPECT_NE(rc, 0);

    // An owner that never answers: this test's own connection, whose
    // events nobody reads.
    RawRequestor silentOwner;
    XSetSelectionOwner(silentOwner.display(), XA_PRIMARY, silentOwner.window(), CurrentTime);
    XSync(silentOwner.display(), False);
    id = m_server->lendPrimary(QStringLiteral("lent anyway"));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(xclipRead(QStringLiteral("UTF8_STRING"), nullptr, primary), QByteArray("lent anyway"));
}

TEST_F(X11ClipboardServerTest, ARequestorThatStopsTakingChunksIsDropped)
{
    X11ClipboardServerOptions options = patientOptions();
    options.transferTimeoutMs = 300;
    const QByteArray picture = randomBytes(4 << 20);
    PasteboardPayload payload;
    payload.set(QStringLiteral("image/png"), picture);
    payload.setPlainText(QStringLiteral("small"));
    const quint64 id = server(options).offer(Selection::clipboard, payload);
    ASSERT_NE(id, 0u);

    RawRequestor stalled;
    stalled.setStalling(true);
    stalled.ask("image/png", "STALLED");
    ASSERT_TRUE(stalled.pumpUntil([&] { return stalled.answer("STALLED").chunked; }));
    EXPECT_TRUE(waitUntil([&] { return m_server->transfersInProgress() == 1; }));
    // Another program is served meanwhile.
    EXPECT_EQ(xclipRead(QStringLiteral("UTF8_STRING")), QByteArray("small"));
    EXPECT_TRUE(waitUntil([&] { return m_server->transfersInProgress() == 0; }));

    // Taking up the transfer now brings no chunk: the server answers the
    // request made after it, but has let the transfer go.
    stalled.setStalling(false);
    XDeleteProperty(stalled.display(), stalled.window(), stalled.atom("STALLED"));
    stalled.ask("TARGETS", "AFTER");
    ASSERT_TRUE(stalled.pumpUntil([&] { return stalled.answer("AFTER").complete; }));
    EXPECT_EQ(stalled.answer("STALLED").chunks, 0);
    told().settle(id);
    EXPECT_EQ(told().delivered(id, QStringLiteral("image/png")), 0);
}

// At the end, what we hold on the clipboard is handed to the session's
// clipboard manager when it is another program's: it is served while it
// saves, and the clipboard outlives us.
TEST_F(X11ClipboardServerTest, AskedTheClipboardManagerToSaveOnTheWayOut)
{
    ForeignClient manager(helperPath(QStringLiteral("qvclipmanager")), {}, {}, /*keepInputOpen=*/true);
    QByteArray out;
    ASSERT_TRUE(readOutputUntil(manager.process(), out, "ready\n"));
    PasteboardPayload payload;
    payload.setPlainText(QStringLiteral("outlives us ✓"));
    ASSERT_NE(server().offer(Selection::clipboard, payload), 0u);
    m_server.reset();
    ASSERT_TRUE(readOutputUntil(manager.process(), out, "saved"));
    EXPECT_EQ(xclipRead(QStringLiteral("UTF8_STRING")), QStringLiteral("outlives us ✓").toUtf8());
}

TEST_F(X11ClipboardServerTest, AManagerThatNeverAnswersDelaysTheEndOnlyForAWhile)
{
    ForeignClient manager(helperPath(QStringLiteral("qvclipmanager")), {QStringLiteral("--silent")}, {},
                          /*keepInputOpen=*/true);
    QByteArray out;
    ASSERT_TRUE(readOutputUntil(manager.process(), out, "ready\n"));
    X11ClipboardServerOptions options = patientOptions();
    options.managerSaveTimeoutMs = 200;
    PasteboardPayload payload;
    payload.setPlainText(QStringLiteral("nobody keeps this"));
    ASSERT_NE(server(options).offer(Selection::clipboard, payload), 0u);
    m_server.reset(); // returns: the silent manager does not hold us
    EXPECT_TRUE(readOutputUntil(manager.process(), out, "asked\n"));
}

// When we are the manager ourselves, there is nobody to ask: a manager on
// a connection of this process gets no request to save.
TEST_F(X11ClipboardServerTest, AManagerOfOurOwnIsNotAsked)
{
    RawRequestor manager;
    const Atom managerAtom = manager.atom("CLIPBOARD_MANAGER");
    XSetSelectionOwner(manager.display(), managerAtom, manager.window(), CurrentTime);
    ASSERT_EQ(XGetSelectionOwner(manager.display(), managerAtom), manager.window());
    PasteboardPayload payload;
    payload.setPlainText(QStringLiteral("kept by us"));
    ASSERT_NE(server().offer(Selection::clipboard, payload), 0u);
    // Its connection closed, every request it made has been handled; a
    // round trip of the manager's brings in whatever that sent it.
    m_server.reset();
    XSync(manager.display(), False);
    bool asked = false;
    while (XPending(manager.display()) > 0) {
        XEvent event;
        XNextEvent(manager.display(), &event);
        asked = asked || (event.type == SelectionRequest && event.xselectionrequest.selection == managerAtom);
    }
    EXPECT_FALSE(asked);
}
