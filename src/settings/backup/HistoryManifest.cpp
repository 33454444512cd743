/*
 * Writes a history manifest as compact JSON and reads it back from bytes that may come in pieces.
 * For reading, feed() passes the bytes to the splitter in Reader::State, whose callbacks hand over
 * list elements one at a time and the other known members whole. Each record is parsed and
 * gathered in State; the first problem is kept in `error` and ends the reading. finish() comes
 * last and only once, since it checks the required members and then moves the gathered lists into
 * the result.
 */
#include "settings/backup/HistoryManifest.h"

#include "boards/InternetDate.h"
#include "store/JsonFields.h"
#include "store/JsonLongString.h"
#include "store/JsonStreamSplitter.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {

// The store writes pin and snippet dates as numbers; inside a backup they
// are internet dates. These turn the named keys from one form to the other.
QJsonObject withInternetDates(QJsonObject object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (!object.contains(name))
            continue;
        if (const std::optional<QDateTime> date = JsonFields::toDate(object.value(name)))
            object.insert(name, InternetDate::toString(*date));
    }
    return object;
}

// False when a present, non-null date is not an internet date.
bool withStoreDates(QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue value = object.value(name);
        if (value.isUndefined() || value.isNull())
            continue;
        // A number is refused here, although the store's own files use numbers: "pinnedAt" in a
        // backup must be text such as "2025-03-01T09:30:00Z".
        const std::optional<QDateTime> date = value.isString() ? InternetDate::fromString(value.toString())
                                                               : std::nullopt;
        if (!date)
            return false;
        object.insert(name, JsonFields::fromDate(*date));
    }
    return true;
}

QString missingKey(const QString& key)
{
    return QStringLiteral("The data couldn't be read because \"%1\" is missing or has the wrong type.").arg(key);
}

} // namespace

QByteArray HistoryManifest::encode() const
{
    QJsonArray itemArray;
    for (const PersistentClipboardItem& item : items)
        itemArray.append(item.toJson(DateStyle::Iso8601));
    QJsonArray pinArray;
    for (const QuickPin& pin : quickPins)
        pinArray.append(withInternetDates(pin.toJson(), {"pinnedAt"}));
    QJsonArray snippetArray;
    for (const PinnedSnippet& snippet : snippets)
        snippetArray.append(withInternetDates(snippet.toJson(), {"createdAt", "lastUsedAt"}));
    // QJsonObject sorts its keys; the manifest is assembled in its own order.
    auto member = [](const char* key, const QJsonValue& value) {
        // Wrapping the value in an object of one key leaves quoting and escaping to Qt. A version
        // of 1 gives {"format_version":1}, and cutting the first and last byte leaves
        // "format_version":1, ready to be joined by commas.
        const QByteArray pair = QJsonDocument(QJsonObject{{QString::fromLatin1(key), value}})
                                    .toJson(QJsonDocument::Compact);
        return pair.mid(1).chopped(1);
    };
    QByteArray json = "{";
    json += member("format_version", formatVersion) + ',';
    json += member("exported_from", exportedFrom) + ',';
    json += member("exported_at", InternetDate::toString(exportedAt)) + ',';
    json += member("items", itemArray) + ',';
    json += member("quickPins", pinArray) + ',';
    json += member("snippets", snippetArray);
    json += '}';
    return json;
}

std::variant<HistoryManifest, QString> HistoryManifest::decode(const QByteArray& json)
{
    Reader reader;
    // The result of feed() can be ignored, as finish() returns the kept error. The default reader
    // keeps as many items as a list may hold, so none is dropped for its age.
    reader.feed(json.constData(), json.size());
    return reader.finish();
}

// --- Reader -------------------------------------------------------------------

struct HistoryManifest::Reader::State {
    State(const Limits& limits, ItemTest test);

    bool noteMember(const QString& key);
    bool item(qsizetype index, QByteArray json);
    bool pin(QByteArray json);
    bool snippet(QByteArray json);
    void select(PersistentClipboardItem record, qsizetype index);
    // Keeps the first reason only, and returns false so that a callback can stop the reading with
    // `return fail(...)`.
    bool fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }
    std::variant<HistoryManifest, QString> finish();

    Limits limits;
    ItemTest usable;
    QString error;
    QSet<QString> seen;                  // the known keys met so far
    QHash<QString, QByteArray> scalars;  // known members that came whole, as JSON
    QSet<QString> arrays;                // the lists that came as arrays

    // The items kept so far, the oldest on top of the heap.
    struct Kept {
        PersistentClipboardItem record;
        qsizetype index;
    };
    // True when `a` is newer, or as new and earlier in the list. A standard heap has on top the
    // element that comes last in this order: of 9:00, 10:00 and 11:00 that is 9:00, and of two
    // equal times the one later in the list.
    static bool before(const Kept& a, const Kept& b)
    {
        return a.record.timestamp > b.record.timestamp || (a.record.timestamp == b.record.timestamp && a.index < b.index);
    }
    std::vector<Kept> kept;
    // Ids stay here after their record has left `kept`, so a repeat of a dropped item is not taken
    // in either.
    QSet<QUuid> ids;
    QList<QUuid> leftOut;
    qsizetype unusable = 0;
    qsizetype tooLarge = 0;
    QList<QuickPin> pins;
    QList<PinnedSnippet> snippets;
    // Declared last, so that it is built after the fields its callbacks use and destroyed before
    // them.
    JsonStreamSplitter splitter;
};

namespace {

namespace ManifestKey {
const QString formatVersion = QStringLiteral("format_version");
const QString exportedFrom = QStringLiteral("exported_from");
const QString exportedAt = QStringLiteral("exported_at");
const QString items = QStringLiteral("items");
const QString quickPins = QStringLiteral("quickPins");
const QString snippets = QStringLiteral("snippets");
} // namespace ManifestKey

bool isManifestList(const QString& key)
{
    return key == ManifestKey::items || key == ManifestKey::quickPins || key == ManifestKey::snippets;
}
// The lists are included because one may come as something other than an array; it then lands in
// `scalars`, where finish() looks for a null `snippets`.
bool isManifestKey(const QString& key)
{
    return isManifestList(key) || key == ManifestKey::formatVersion || key == ManifestKey::exportedFrom
           || key == ManifestKey::exportedAt;
}

QString notInManifestFormat()
{
    return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
}

// One JSON object, given as its text.
std::optional<QJsonObject> manifestObjectOf(const QByteArray& json)
{
    if (!json.startsWith('{'))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// One record's object. Its "content" comes on its own, decoded as the bytes
// came (`diverted`), and reads as "" in the object: a long text is then held
// once, as text, never as JSON nor parsed into the object. A record whose
// content key was written with escapes was held whole: its long content is
// decoded straight from the JSON, which goes before the object is built.
struct RecordObject {
    QJsonObject object;
    std::optional<QString> content;
};
std::optional<RecordObject> recordObjectOf(QByteArray json, std::optional<QString> diverted)
{
    // A shorter record that came without diverted text is parsed as it is, its content staying in
    // the object.
    constexpr qsizetype longRecord = 64 * 1024;
    std::optional<QString> content = std::move(diverted);
    if (!content && json.size() >= longRecord && json.startsWith('{'))
        if (const auto span = JsonLongString::findMember(json, "content")) {
            content = JsonLongString::decode(QByteArrayView(json).sliced(span->first, span->second - span->first));
            if (!content)
                return std::nullopt;
            // The span includes the quotes, so {"content":"abc"} becomes {"content":""} and the
            // key is still there, as a string, when the record is built.
            json = json.left(span->first) + "\"\"" + json.mid(span->second);
        }
    std::optional<QJsonObject> object = manifestObjectOf(json);
    json = QByteArray();
    if (!object)
        return std::nullopt;
    return RecordObject{std::move(*object), std::move(content)};
}

// Any JSON value, given as its text.
QJsonValue manifestValueOf(const QByteArray& json)
{
    // The brackets are there because a QJsonDocument holds an array or an object: 1 is parsed as
    // [1]. Empty or broken text gives an empty array, whose at(0) is undefined, so a member that
    // never came reads as undefined.
    return QJsonDocument::fromJson('[' + json + ']').array().at(0);
}

} // namespace

// The callbacks, in order, pick the lists to split, pick the other wanted keys, take a whole
// member, admit an element before it is read, take an element, and count one that is too long. The
// name after them is the member whose text is diverted. Inside them `limits` means the field, as
// the parameter is gone by then.
HistoryManifest::Reader::State::State(const Limits& readerLimits, ItemTest test)
    : limits(readerLimits), usable(std::move(test)), splitter(JsonStreamSplitter::Receiver{
          [this](const QString& key) {
              if (!isManifestList(key))
                  return false;
              // Split also when given twice: its first element stops the
              // reading then, and it is never held whole.
              arrays.insert(key);
              // A repeat leaves its reason in `error`, so even an empty second list, which has no
              // element to stop at, fails in finish().
              noteMember(key);
              return true;
          },
          [](const QString& key) { return isManifestKey(key); },
          [this](const QString& key, QByteArray json) {
              if (!noteMember(key))
                  return false;
              scalars.insert(key, std::move(json));
              return true;
          },
          [this](const QString& key, qsizetype index) {
              if (!error.isEmpty())
                  return false;
              // `index` counts from 0: with a limit of 20000, element 19999 is the last one
              // admitted.
              if (index < limits.maxRecords)
                  return true;
              return fail(QStringLiteral("The data couldn't be read because \"%1\" holds more than %2 records.")
                              .arg(key)
                              .arg(limits.maxRecords));
          },
          [this](const QString& key, qsizetype index, QByteArray json) {
              if (key == ManifestKey::items)
                  return item(index, std::move(json));
              if (key == ManifestKey::quickPins)
                  return pin(std::move(json));
              return snippet(std::move(json));
          },
          [this](const QString&, qsizetype) {
              ++tooLarge;
              return true;
          },
          QByteArrayLiteral("content")}, readerLimits.maxRecordBytes)
{
}

bool HistoryManifest::Reader::State::noteMember(const QString& key)
{
    // A list given twice could not be told from one given once.
    if (seen.contains(key))
        return fail(notInManifestFormat());
    seen.insert(key);
    return true;
}

bool HistoryManifest::Reader::State::item(qsizetype index, QByteArray json)
{
    QString why;
    std::optional<RecordObject> parsed = recordObjectOf(std::move(json), splitter.takeDivertedText());
    std::optional<PersistentClipboardItem> record =
        parsed ? PersistentClipboardItem::fromJson(parsed->object, DateStyle::Iso8601, &why) : std::nullopt;
    // The object held "" for this text, so the real one must go in before select() tests the
    // record.
    if (record && parsed->content)
        record->content = std::move(*parsed->content);
    parsed.reset();
    // `why` is empty when the text did not parse, and the brackets are then left out of the
    // message.
    if (!record)
        return fail(QStringLiteral("The data couldn't be read because item %1 is not valid%2.")
                        .arg(index)
                        .arg(why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
    select(std::move(*record), index);
    return true;
}

void HistoryManifest::Reader::State::select(PersistentClipboardItem record, qsizetype index)
{
    // The test comes before the ids are looked at, so an unusable record does not use up its id
    // and a later usable one with the same id can still be kept.
    if (usable && !usable(record)) {
        ++unusable;
        return;
    }
    // A second record of one id could never be merged: the first one is.
    if (ids.contains(record.id)) {
        leftOut.append(record.id);
        return;
    }
    ids.insert(record.id);
    kept.push_back({std::move(record), index});
    std::push_heap(kept.begin(), kept.end(), before);
    // One more than `keepItems` is held for a moment, then the oldest goes. With room for 2 and
    // times 9:00, 11:00 and 10:00, the third push makes 3 and 9:00 is dropped, wherever it stood
    // in the list. A limit of 0 drops each record right after its push.
    if (qsizetype(kept.size()) > limits.keepItems) {
        std::pop_heap(kept.begin(), kept.end(), before);
        leftOut.append(kept.back().record.id);
        kept.pop_back();
    }
}

bool HistoryManifest::Reader::State::pin(QByteArray json)
{
    std::optional<RecordObject> parsed = recordObjectOf(std::move(json), splitter.takeDivertedText());
    std::optional<QuickPin> decoded =
        parsed && withStoreDates(parsed->object, {"pinnedAt"}) ? QuickPin::fromJson(parsed->object) : std::nullopt;
    if (decoded && parsed->content)
        decoded->content = std::move(*parsed->content);
    if (!decoded)
        return fail(QStringLiteral("The data couldn't be read because a quick pin is not valid."));
    // Pins and snippets keep the order they were read in; neither `usable` nor the check for
    // repeated ids applies to them.
    pins.append(*decoded);
    return true;
}

bool HistoryManifest::Reader::State::snippet(QByteArray json)
{
    std::optional<RecordObject> parsed = recordObjectOf(std::move(json), splitter.takeDivertedText());
    std::optional<PinnedSnippet> decoded = parsed && withStoreDates(parsed->object, {"createdAt", "lastUsedAt"})
                                               ? PinnedSnippet::fromJson(parsed->object)
                                               : std::nullopt;
    if (decoded && parsed->content)
        decoded->content = std::move(*parsed->content);
    if (!decoded)
        return fail(QStringLiteral("The data couldn't be read because a snippet is not valid."));
    snippets.append(*decoded);
    return true;
}

std::variant<HistoryManifest, QString> HistoryManifest::Reader::State::finish()
{
    // An error met during the reading says more than this general one, so it is not replaced.
    if (!splitter.finish() && error.isEmpty())
        error = notInManifestFormat();
    if (!error.isEmpty())
        return error;

    HistoryManifest manifest;
    const std::optional<qint64> version = scalars.contains(ManifestKey::formatVersion)
                                              ? JsonFields::toInteger(manifestValueOf(scalars.value(ManifestKey::formatVersion)))
                                              : std::nullopt;
    if (!version)
        return missingKey(ManifestKey::formatVersion);
    manifest.formatVersion = *version;
    const QJsonValue from = manifestValueOf(scalars.value(ManifestKey::exportedFrom));
    if (!from.isString())
        return missingKey(ManifestKey::exportedFrom);
    manifest.exportedFrom = from.toString();
    const QJsonValue at = manifestValueOf(scalars.value(ManifestKey::exportedAt));
    const std::optional<QDateTime> exportedAt = at.isString() ? InternetDate::fromString(at.toString()) : std::nullopt;
    if (!exportedAt)
        return missingKey(ManifestKey::exportedAt);
    manifest.exportedAt = *exportedAt;
    // `arrays` is asked rather than `seen`, since a key whose value is not an array is noted as
    // seen too.
    if (!arrays.contains(ManifestKey::items))
        return missingKey(ManifestKey::items);
    if (!arrays.contains(ManifestKey::quickPins))
        return missingKey(ManifestKey::quickPins);
    // Absent or null both read as no snippets; a value such as 5 is refused.
    if (scalars.contains(ManifestKey::snippets) && !manifestValueOf(scalars.value(ManifestKey::snippets)).isNull())
        return missingKey(ManifestKey::snippets);

    // In the list's own order again.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.index < b.index; });
    manifest.items.reserve(qsizetype(kept.size()));
    for (Kept& entry : kept)
        manifest.items.append(std::move(entry.record));
    kept.clear();
    // From here State is emptied into the manifest, so a second finish() would not give the same
    // result.
    manifest.leftOutItemIds = std::move(leftOut);
    manifest.unusableItems = unusable;
    manifest.tooLargeRecords = tooLarge;
    manifest.quickPins = std::move(pins);
    manifest.snippets = std::move(snippets);
    return manifest;
}

HistoryManifest::Reader::Reader(qsizetype keepItems, ItemTest usable)
    : Reader(Limits{keepItems, maxRecords, maxRecordBytes}, std::move(usable))
{
}

HistoryManifest::Reader::Reader(const Limits& limits, ItemTest usable)
    : d(std::make_unique<State>(limits, std::move(usable)))
{
}

// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
HistoryManifest::Reader::~Reader() = default;

bool HistoryManifest::Reader::feed(const char* data, qsizetype size)
{
    if (!d->error.isEmpty())
        return false;
    return d->splitter.feed(data, size);
}

std::variant<HistoryManifest, QString> HistoryManifest::Reader::finish() { return d->finish(); }

} // namespace quorvane
