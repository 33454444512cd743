/*
 * Reads the text around the selection or caret in another application, through blocking D-Bus
 * calls on the accessibility bus. read() finds the application by its process id, then its active
 * window, then the focused element. It tries that element's own selection or caret, then a search
 * for the copied text in it, then a breadth-first walk of the window. Reading holds the deadline,
 * last error and trace of one read, and ContextFinder builds the before and after texts on top of
 * it. The bus connection and the table of process ids outlive a read.
 */
#include "platform/atspi/AtspiSurroundingTextReader.h"

// Only the protocol's names and numbers: the requests themselves go out
// through QtDBus.
#include <atspi/atspi-constants.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QQueue>

#include <algorithm>

namespace quorvane {

namespace {

const QString kAccessible = QStringLiteral(ATSPI_DBUS_INTERFACE_ACCESSIBLE);
const QString kText = QStringLiteral(ATSPI_DBUS_INTERFACE_TEXT);
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

// An object on the accessibility bus.
struct Ref {
    QString service;
    QString path;
    // AT-SPI has a path of its own that stands for no object. Such a reference counts as null like
    // an empty one, and call() sends nothing for it.
    bool isNull() const { return service.isEmpty() || path.isEmpty() || path == QLatin1String(ATSPI_DBUS_PATH_NULL); }
    bool operator==(const Ref& other) const { return service == other.service && path == other.path; }
};

// Unpacks the pair of bus name and object path that AT-SPI uses as a reference. Reading moves the
// argument's position on, so the loop in children() gets the next entry with each call.
Ref refFrom(const QDBusArgument& argument)
{
    Ref ref;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> ref.service >> path;
    argument.endStructure();
    ref.path = path.path();
    return ref;
}

// Where a selection (or the caret, as an empty one) lies, in characters.
struct Range {
    int start = 0;
    int end = 0;
};

// One read: the requests to the application, each bounded by the request
// time-out and by what is left of the read's deadline.
class Reading {
public:
    // The deadline starts running here, so finding the application, the window and the focus
    // spends from the same time as the tree walk.
    Reading(QDBusConnection bus, SurroundingText& out)
        : m_bus(std::move(bus)), m_out(out), m_deadline(AtspiSurroundingTextReader::treeWalkMs)
    {
    }

    void log(const QString& event, const QMap<QString, QString>& details = {}) { m_out.trace.append({event, details}); }
    bool expired() const { return m_deadline.hasExpired(); }

    // The other requests of this class go through here. A null reference, an error reply and a
    // time-out all come back as nullopt; the last two also leave their error name for the trace.
    std::optional<QDBusMessage> call(const Ref& ref, const QString& interface, const QString& method,
                                     const QVariantList& arguments = {})
    {
        if (ref.isNull())
            return std::nullopt;
        QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
        message.setArguments(arguments);
        const qint64 left = m_deadline.remainingTime();
        // With 40 ms left a request may take at most 40 ms, even if the usual time-out is longer.
        // Once the deadline has passed the lower bound still gives 1 ms, so a late request is sent
        // but hardly waits.
        const int timeout = int(std::clamp<qint64>(left, 1, AtspiSurroundingTextReader::requestTimeoutMs));
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, timeout);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            m_lastError = reply.errorName();
            return std::nullopt;
        }
        return reply;
    }

    std::optional<QVariant> property(const Ref& ref, const QString& interface, const QString& name)
    {
        const auto reply = call(ref, kProperties, QStringLiteral("Get"), {interface, name});
        if (!reply || reply->arguments().isEmpty())
            return std::nullopt;
        // Properties.Get wraps its result in a variant; it is taken off here so that callers can
        // convert the bare value.
        return reply->arguments().first().value<QDBusVariant>().variant();
    }

    // A failed request gives an empty list, the same as an element without children.
    QList<Ref> children(const Ref& ref)
    {
        QList<Ref> list;
        const auto reply = call(ref, kAccessible, QStringLiteral("GetChildren"));
        if (!reply || reply->arguments().isEmpty())
            return list;
        const QDBusArgument argument = reply->arguments().first().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd())
            list.append(refFrom(argument));
        argument.endArray();
        return list;
    }

    std::optional<Ref> parent(const Ref& ref)
    {
        const auto value = property(ref, kAccessible, QStringLiteral("Parent"));
        // The reference arrives as a structure not yet unpacked. A value of another type cannot be
        // read as one and counts as no parent.
        if (!value || !value->canConvert<QDBusArgument>())
            return std::nullopt;
        const Ref parentRef = refFrom(value->value<QDBusArgument>());
        if (parentRef.isNull())
            return std::nullopt;
        return parentRef;
    }

    std::optional<int> indexInParent(const Ref& ref)
    {
        const auto reply = call(ref, kAccessible, QStringLiteral("GetIndexInParent"));
        if (!reply || reply->arguments().isEmpty())
            return std::nullopt;
        return reply->arguments().first().toInt();
    }

    std::optional<uint> role(const Ref& ref)
    {
        const auto reply = call(ref, kAccessible, QStringLiteral("GetRole"));
        if (!reply || reply->arguments().isEmpty())
            return std::nullopt;
        return reply->arguments().first().toUInt();
    }

    QString roleName(const Ref& ref)
    {
        const auto reply = call(ref, kAccessible, QStringLiteral("GetRoleName"));
        // The name goes into the trace alone, so a placeholder is enough when the request fails or
        // the name is empty.
        if (!reply || reply->arguments().isEmpty())
            return QStringLiteral("?");
        const QString name = reply->arguments().first().toString();
        return name.isEmpty() ? QStringLiteral("?") : name;
    }

    quint64 states(const Ref& ref)
    {
        const auto reply = call(ref, kAccessible, QStringLiteral("GetState"));
        if (!reply || reply->arguments().isEmpty())
            return 0;
        const QDBusArgument argument = reply->arguments().first().value<QDBusArgument>();
        QList<uint> words;
        argument.beginArray();
        while (!argument.atEnd()) {
            uint word = 0;
            argument >> word;
            words.append(word);
        }
        argument.endArray();
        // The state set comes as 32-bit words, the low one first. State 40 is bit 8 of the second
        // word and lands on bit 40 here. value() gives 0 for a missing word, so a short reply
        // reads as states not set.
        return quint64(words.value(0)) | (quint64(words.value(1)) << 32);
    }

    // The enum's value is the bit's number in what states() returns.
    static bool has(quint64 states, AtspiStateType state) { return (states >> int(state)) & 1; }

    QStringList interfaces(const Ref& ref)
    {
        const auto reply = call(ref, kAccessible, QStringLiteral("GetInterfaces"));
        if (!reply || reply->arguments().isEmpty())
            return {};
        return reply->arguments().first().toStringList();
    }

    bool isPassword(const Ref& ref) { return role(ref) == uint(ATSPI_ROLE_PASSWORD_TEXT); }

    std::optional<int> characterCount(const Ref& ref)
    {
        const auto value = property(ref, kText, QStringLiteral("CharacterCount"));
        if (!value)
            return std::nullopt;
        return value->toInt();
    }

    QString text(const Ref& ref, int start, int end)
    {
        // An empty or reversed range needs no request. This is the usual case for a caret at the
        // very start or end of a text.
        if (end <= start)
            return {};
        const auto reply = call(ref, kText, QStringLiteral("GetText"), {start, end});
        if (!reply || reply->arguments().isEmpty())
            return {};
        return reply->arguments().first().toString();
    }

    // The first selection with some text in it.
    std::optional<Range> selection(const Ref& ref)
    {
        // Selection 0 is the one looked at. When it is empty the answer is nullopt, which sends
        // native() on to the caret.
        const auto count = call(ref, kText, QStringLiteral("GetNSelections"));
        if (!count || count->arguments().isEmpty() || count->arguments().first().toInt() < 1)
            return std::nullopt;
        const auto reply = call(ref, kText, QStringLiteral("GetSelection"), {0});
        if (!reply || reply->arguments().size() < 2)
            return std::nullopt;
        int start = reply->arguments().at(0).toInt();
        int end = reply->arguments().at(1).toInt();
        // Ends reported as 9 and 4 become 4 and 9, since around() takes the text before `start`
        // and after `end`.
        if (start > end)
            std::swap(start, end);
        if (start < 0 || end == start)
            return std::nullopt;
        return Range{start, end};
    }

    std::optional<Range> caret(const Ref& ref)
    {
        const auto value = property(ref, kText, QStringLiteral("CaretOffset"));
        if (!value || value->toInt() < 0)
            return std::nullopt;
        // Start and end are equal, so around() cuts the text at this one point and leaves nothing
        // out between the two sides.
        return Range{value->toInt(), value->toInt()};
    }

    QString lastError() const { return m_lastError.isEmpty() ? QStringLiteral("none") : m_lastError; }

private:
    QDBusConnection m_bus;
    // Belongs to read(), and must outlive this object: log() appends straight to its trace.
    SurroundingText& m_out;
    QDeadlineTimer m_deadline;
    // From the latest request that failed. A later success does not clear it, so it need not
    // belong to the step that logs it.
    QString m_lastError;
};

// Up to `count` characters that end at `end`, and that start at `start`.
QString lastCharacters(const QString& text, int count) { return text.right(count); }

// Where walk() stopped. `kind` tells read() which of ContextFinder's methods to use on the
// element.
struct Found {
    Ref element;
    // Steps down from the window, which is 0. The focused element is queued as 1 wherever it
    // really lies, so depths below it count from there.
    int depth = 0;
    QString kind; // "native" or "contentMatch"
};

// Works out the texts before and after a place in an element. In the results of native() and
// byContent() the outer optional is empty when the method does not work on the element. A pair
// with both halves empty is a success: the place was found and has no text around it.
class ContextFinder {
public:
    ContextFinder(Reading& reading, const std::optional<QString>& searchText, int beforeLength, int afterLength)
        : r(reading), m_search(searchText), m_beforeLength(beforeLength), m_afterLength(afterLength)
    {
    }

    // The text before and after `range` in `element`, widened with the
    // neighbouring elements' texts when short.
    std::pair<std::optional<QString>, std::optional<QString>> around(const Ref& element, Range range, int count)
    {
        // The offsets and the count come from separate requests, and the text may change in
        // between, so the range is forced into 0 to `count`. `start` goes first because it is the
        // lower bound for `end`. With 60 characters, a range of 20 to 30 and 50 wanted on each
        // side, the reads are 0 to 20 and 30 to 60; both are short, so the neighbours are asked.
        range.start = std::clamp(range.start, 0, count);
        range.end = std::clamp(range.end, range.start, count);
        QString before = r.text(element, std::max(0, range.start - m_beforeLength), range.start);
        QString after = r.text(element, range.end, std::min(count, range.end + m_afterLength));
        if (before.size() < m_beforeLength || after.size() < m_afterLength)
            widenWithSiblings(element, before, after);
        return {before.isEmpty() ? std::nullopt : std::optional<QString>(before),
                after.isEmpty() ? std::nullopt : std::optional<QString>(after)};
    }

    std::optional<std::pair<std::optional<QString>, std::optional<QString>>> native(const Ref& element)
    {
        const std::optional<int> count = r.characterCount(element);
        if (!count || *count < 1)
            return std::nullopt;
        std::optional<Range> range = r.selection(element);
        if (!range)
            range = r.caret(element);
        // A start equal to the count is a caret at the end of the text and is fine; one beyond it
        // does not fit this text, and the element is given up.
        if (!range || range->start > *count)
            return std::nullopt;
        return around(element, *range, *count);
    }

    // The copied text found in the element's whole text.
    std::optional<std::pair<std::optional<QString>, std::optional<QString>>> byContent(const Ref& element,
                                                                                       bool widen, bool logRead)
    {
        // read() asks for `logRead` on the focused element and for `widen` on an element that the
        // walk found.
        if (!m_search)
            return std::nullopt;
        // Text past wholeTextLimit is not fetched, which bounds the reply for a very long
        // document. A copied text that lies beyond it is not found.
        const std::optional<int> count = r.characterCount(element);
        const QString whole = count && *count > 0
                                  ? r.text(element, 0, std::min(*count, AtspiSurroundingTextReader::wholeTextLimit))
                                  : QString();
        if (whole.isEmpty()) {
            if (logRead)
                r.log(QStringLiteral("AX_CTX_ATTRSTRING_NOTEXT"));
            return std::nullopt;
        }
        if (logRead)
            r.log(QStringLiteral("AX_CTX_ATTRSTRING_READ"), {{QStringLiteral("len"), QString::number(whole.size())}});
        // The first exact match, case included, is taken. In "one two three" a search for "two"
        // gives 4; with 3 characters wanted on each side, `before` is "ne " and `after` is " th".
        const qsizetype at = whole.indexOf(*m_search);
        if (at < 0)
            return std::nullopt;
        QString before = lastCharacters(whole.left(at), m_beforeLength);
        QString after = whole.mid(at + m_search->size(), m_afterLength);
        if (widen && (before.size() < m_beforeLength || after.size() < m_afterLength))
            widenWithSiblings(element, before, after);
        return std::make_pair(before.isEmpty() ? std::nullopt : std::optional<QString>(before),
                              after.isEmpty() ? std::nullopt : std::optional<QString>(after));
    }

    // Breadth first from the focused element, then from the window: an
    // element with a selection, or one whose text holds the copied text.
    std::optional<Found> walk(const Ref& window, const std::optional<Ref>& preferred, int* visited, int* deepest)
    {
        // The focused element is queued ahead of the window, so it is looked at first, then the
        // window, then the focused element's children.
        QQueue<std::pair<Ref, int>> queue;
        if (preferred)
            queue.enqueue({*preferred, 1});
        queue.enqueue({window, 0});
        while (!queue.isEmpty()) {
            const auto [element, depth] = queue.dequeue();
            // Every element costs at least one blocking request, so both the number of elements
            // and the time are bounded. The count goes up before the test: the element that
            // exceeds the limit is counted but not asked anything.
            if (++*visited > AtspiSurroundingTextReader::maxElements || r.expired())
                return std::nullopt;
            *deepest = std::max(*deepest, depth);
            const QStringList interfaces = r.interfaces(element);
            // Elements without the Text interface are spared the text requests, but their children
            // are still queued below.
            if (interfaces.contains(kText)) {
                // A caret alone is not a match here, or the first text element that reports one
                // would end the walk.
                if (r.selection(element))
                    return Found{element, depth, QStringLiteral("native")};
                if (m_search) {
                    // The same limit as in byContent(), so that a match seen here can be found
                    // again there.
                    const std::optional<int> count = r.characterCount(element);
                    if (count && *count > 0
                        && r.text(element, 0, std::min(*count, AtspiSurroundingTextReader::wholeTextLimit))
                               .contains(*m_search))
                        return Found{element, depth, QStringLiteral("contentMatch")};
                }
            }
            // Elements at maxDepth are still examined themselves; it is their children that are
            // not asked for.
            if (depth < AtspiSurroundingTextReader::maxDepth)
                for (const Ref& child : r.children(element))
                    queue.enqueue({child, depth + 1});
        }
        return std::nullopt;
    }

private:
    // Neighbours' texts go in front of `before` and after `after`, joined
    // directly, until each side is long enough or half a second passed.
    void widenWithSiblings(const Ref& element, QString& before, QString& after)
    {
        // Both requests are needed: the parent gives the list of neighbours, and the index tells
        // where in it this element stands.
        const std::optional<Ref> parent = r.parent(element);
        const std::optional<int> index = r.indexInParent(element);
        if (!parent || !index || *index < 0)
            return;
        const QList<Ref> siblings = r.children(*parent);
        // The index must lead back to this very element. If the tree changed between the requests,
        // the entries around the index would be the wrong neighbours, so both texts stay as they
        // are.
        if (*index >= siblings.size() || !(siblings.at(*index) == element))
            return;
        // Shared by both loops and tested between neighbours. A request already under way still
        // runs to its own time-out.
        const QDeadlineTimer limit(AtspiSurroundingTextReader::siblingMs);
        // Goes outwards from the element: with index 3 the order is 2, 1, 0. Each text is put in
        // front of the last, which keeps the reading order.
        for (int i = *index - 1; i >= 0 && before.size() < m_beforeLength && !limit.hasExpired(); --i) {
            const std::optional<int> count = r.characterCount(siblings.at(i));
            if (count && *count > 0 && !r.isPassword(siblings.at(i)))
                before.prepend(r.text(siblings.at(i), std::max(0, *count - m_beforeLength), *count));
        }
        // The mirror of the loop above: the nearest neighbour comes first and each text is added
        // at the end, taken from its beginning.
        for (int i = *index + 1; i < siblings.size() && after.size() < m_afterLength && !limit.hasExpired(); ++i) {
            const std::optional<int> count = r.characterCount(siblings.at(i));
            if (count && *count > 0 && !r.isPassword(siblings.at(i)))
                after.append(r.text(siblings.at(i), 0, std::min(*count, m_afterLength)));
        }
        // A neighbour may bring a full length of its own, so a side can overshoot. With 30 wanted,
        // 10 characters at hand and 30 more from a neighbour make 40; the 30 nearest to the
        // selection are kept.
        before = lastCharacters(before, m_beforeLength);
        after = after.left(m_afterLength);
    }

    Reading& r;
    std::optional<QString> m_search;
    int m_beforeLength;
    int m_afterLength;
};

} // namespace

AtspiSurroundingTextReader::AtspiSurroundingTextReader() : AtspiSurroundingTextReader(QDBusConnection::sessionBus()) {}

// The connection's name holds this object's address, so two readers alive together have separate
// connections and neither closes the other's.
AtspiSurroundingTextReader::AtspiSurroundingTextReader(const QDBusConnection& sessionBus)
    : m_sessionBus(sessionBus)
    , m_connectionName(QStringLiteral("quorvane-a11y-%1").arg(quintptr(this), 0, 16))
{
}

AtspiSurroundingTextReader::~AtspiSurroundingTextReader()
{
    // QtDBus keeps a named connection open until it is told to drop the name; letting go of the
    // QDBusConnection objects is not enough.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool AtspiSurroundingTextReader::isAvailable()
{
    // The address given in the environment is also what accessibilityBus() uses first, and then
    // the session bus is not needed at all.
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return true;
    if (!m_sessionBus.isConnected() || !m_sessionBus.interface())
        return false;
    const QString launcher = QStringLiteral("org.a11y.Bus");
    if (m_sessionBus.interface()->isServiceRegistered(launcher))
        return true;
    // The launcher need not be running yet. If the session bus can start it on demand, the
    // GetAddress call in accessibilityBus() will bring it up.
    const QDBusMessage reply = m_sessionBus.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames")),
        QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().first().toStringList().contains(launcher);
}

// Reuses the open connection or makes a new one. `error` must point to a string; it is written on
// failure and left alone otherwise.
std::optional<QDBusConnection> AtspiSurroundingTextReader::accessibilityBus(QString* error)
{
    // Looks the name up and does not connect. For a name not yet in use the result is simply not
    // connected.
    QDBusConnection existing(m_connectionName);
    if (existing.isConnected())
        return existing;
    // A connection that was lost still holds its name, and connectToBus() would hand the dead one
    // back instead of opening another.
    QDBusConnection::disconnectFromBus(m_connectionName);

    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        if (!m_sessionBus.isConnected()) {
            *error = QStringLiteral("no_session_bus");
            return std::nullopt;
        }
        const QDBusMessage reply = m_sessionBus.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            *error = reply.errorName().isEmpty() ? QStringLiteral("no_address") : reply.errorName();
            return std::nullopt;
        }
        address = reply.arguments().first().toString();
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected()) {
        *error = bus.lastError().name().isEmpty() ? QStringLiteral("connect_failed") : bus.lastError().name();
        // A failed attempt holds the name too, so it is released for the next read to try afresh.
        QDBusConnection::disconnectFromBus(m_connectionName);
        return std::nullopt;
    }
    // Bus names such as ":1.5" are given out by one bus daemon. On a new connection the same name
    // may belong to another process, so the old process ids must go.
    m_pidsByService.clear();
    return bus;
}

// `found` is set in two places: in finish(), once a strategy worked, and for a focused password
// field. The other ways out leave it alone and put the reason in the trace.
SurroundingText AtspiSurroundingTextReader::read(qint64 pid, const std::optional<QString>& selectedText,
                                                 int beforeLength, int afterLength)
{
    SurroundingText out;
    QString error;
    const std::optional<QDBusConnection> bus = accessibilityBus(&error);
    if (!bus) {
        out.trace.append({QStringLiteral("AX_CTX_UNAVAILABLE"), {{QStringLiteral("error"), error}}});
        return out;
    }
    Reading r(*bus, out);

    std::optional<QString> search;
    if (selectedText) {
        const QString trimmed = selectedText->trimmed();
        // Every text contains the empty string, so a selection of nothing but white space must
        // give no search text; otherwise the first element with text would match.
        if (!trimmed.isEmpty())
            search = trimmed.left(searchTextLength);
    }
    ContextFinder finder(r, search, beforeLength, afterLength);
    // Returns a copy of `out`, so the trace entry has to be written before the return to be part
    // of the result.
    const auto finish = [&](const QString& strategy,
                            const std::pair<std::optional<QString>, std::optional<QString>>& pair) {
        out.before = pair.first;
        out.after = pair.second;
        out.found = true;
        r.log(strategy, {{QStringLiteral("before"), yesNo(bool(pair.first))}, {QStringLiteral("after"), yesNo(bool(pair.second))}});
        return out;
    };

    // The application, among those the registry knows, by its process.
    Ref application;
    // The children of the registry's root object are the applications that have joined the
    // accessibility bus.
    const QList<Ref> applications = r.children(Ref{QStringLiteral(ATSPI_DBUS_NAME_REGISTRY), QStringLiteral(ATSPI_DBUS_PATH_ROOT)});
    for (const Ref& app : applications) {
        auto known = m_pidsByService.constFind(app.service);
        if (known == m_pidsByService.constEnd()) {
            // The bus daemon answers this, not the application, so a hung application does not
            // hold it up. The answer is kept for later reads; a failure is kept as -1.
            const QDBusMessage reply = bus->call(
                QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                                               QStringLiteral("GetConnectionUnixProcessID"))
                    << app.service,
                QDBus::Block, requestTimeoutMs);
            const qint64 found = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                     ? qint64(reply.arguments().first().toUInt())
                                     : -1;
            known = m_pidsByService.insert(app.service, found);
        }
        if (*known == pid) {
            application = app;
            break;
        }
    }
    // The number of applications in the trace tells an empty registry from one in which no process
    // matched.
    if (application.isNull()) {
        r.log(QStringLiteral("AX_CTX_NO_APP"), {{QStringLiteral("apps"), QString::number(applications.size())},
                                                {QStringLiteral("error"), r.lastError()}});
        r.log(QStringLiteral("AX_CTX_ALL_STRATEGIES_FAILED"));
        return out;
    }

    // Its active window, else its first.
    const QList<Ref> windows = r.children(application);
    Ref window;
    // States are asked window by window and the loop stops at the first active one, which saves
    // requests to the application.
    for (const Ref& candidate : windows) {
        if (Reading::has(r.states(candidate), ATSPI_STATE_ACTIVE)) {
            window = candidate;
            break;
        }
    }
    if (window.isNull() && !windows.isEmpty())
        window = windows.first();
    if (window.isNull()) {
        r.log(QStringLiteral("AX_CTX_TREEWALK_NO_ANCHOR"));
        r.log(QStringLiteral("AX_CTX_ALL_STRATEGIES_FAILED"));
        return out;
    }

    // The focused element: the window itself or one inside it.
    std::optional<Ref> focused;
    {
        QQueue<std::pair<Ref, int>> queue;
        queue.enqueue({window, 0});
        int visited = 0;
        // Bounded like walk(), by elements and by the shared deadline. Time spent here is no
        // longer there for the walk.
        while (!queue.isEmpty() && !focused && ++visited <= maxElements && !r.expired()) {
            const auto [element, depth] = queue.dequeue();
            // The focus is tested before visibility. An element that is not showing can still
            // match itself, but its children are not queued. The window is exempt, so its children
            // are looked at whatever it reports.
            const quint64 states = r.states(element);
            if (Reading::has(states, ATSPI_STATE_FOCUSED)) {
                focused = element;
                break;
            }
            // Hidden parts of the window cannot hold the keyboard.
            if (depth < maxDepth && (depth == 0 || Reading::has(states, ATSPI_STATE_SHOWING)))
                for (const Ref& child : r.children(element))
                    queue.enqueue({child, depth + 1});
        }
        if (focused)
            r.log(QStringLiteral("AX_CTX_FOCUS_APP"), {{QStringLiteral("role"), r.roleName(*focused)}});
        else
            r.log(QStringLiteral("AX_CTX_NO_FOCUS"), {{QStringLiteral("visited"), QString::number(visited)},
                                                      {QStringLiteral("error"), r.lastError()}});
    }

    if (focused) {
        // Tested before any text is asked of the focused element. The read ends here, with no
        // further strategy tried and `before` and `after` not filled.
        if (r.isPassword(*focused)) {
            r.log(QStringLiteral("AX_CTX_SKIP_SECURE"));
            out.found = true;
            return out;
        }
        // The element's own selection or caret goes first because it gives the exact place. A
        // search takes the first occurrence, which may be another one when the copied text appears
        // twice.
        if (r.interfaces(*focused).contains(kText)) {
            if (const auto pair = finder.native(*focused))
                return finish(QStringLiteral("AX_CTX_STRATEGY_NATIVE"), *pair);
            if (search) {
                if (const auto pair = finder.byContent(*focused, false, true))
                    return finish(QStringLiteral("AX_CTX_STRATEGY_ATTRSTRING"), *pair);
            }
        }
    }

    int visited = 0;
    int deepest = 0;
    // Reached when no element has the focus or the focused one gave nothing. A `focused` without a
    // value makes the walk start at the window.
    const std::optional<Found> found = finder.walk(window, focused, &visited, &deepest);
    if (!found) {
        r.log(QStringLiteral("AX_CTX_TREEWALK_NO_MATCH"),
              {{QStringLiteral("visited"), QString::number(visited)},
               {QStringLiteral("maxDepth"), QString::number(deepest)},
               {QStringLiteral("rootRole"), r.roleName(window)},
               {QStringLiteral("hadSearchText"), yesNo(bool(search))},
               {QStringLiteral("deadlineHit"), yesNo(r.expired())}});
    } else {
        r.log(QStringLiteral("AX_CTX_TREEWALK_FOUND"), {{QStringLiteral("visited"), QString::number(visited)},
                                                        {QStringLiteral("depth"), QString::number(found->depth)},
                                                        {QStringLiteral("role"), r.roleName(found->element)},
                                                        {QStringLiteral("kind"), found->kind}});
        if (r.isPassword(found->element)) {
            r.log(QStringLiteral("AX_CTX_SKIP_SECURE_TREEWALK"));
        } else {
            // The walk returns the element and not its text, so the text is requested again here.
            // If the application changed it meanwhile there may be no pair, and the read goes on
            // to the failure entry.
            const auto pair = found->kind == QLatin1String("native") ? finder.native(found->element)
                                                                    : finder.byContent(found->element, true, false);
            if (pair)
                return finish(QStringLiteral("AX_CTX_STRATEGY_TREEWALK"), *pair);
        }
    }
    // The focused element's role and interfaces show in the trace why it gave nothing, for
    // instance that it has no Text interface.
    QMap<QString, QString> details;
    if (focused) {
        details.insert(QStringLiteral("role"), r.roleName(*focused));
        details.insert(QStringLiteral("interfaces"), r.interfaces(*focused).join(QLatin1Char(',')));
    }
    r.log(QStringLiteral("AX_CTX_ALL_STRATEGIES_FAILED"), details);
    return out;
}

} // namespace quorvane
