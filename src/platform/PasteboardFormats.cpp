#include "platform/PasteboardFormats.h"

#include "platform/ImageHandle.h"

#include <QBuffer>
#include <QHostInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QSet>
#include <QStringDecoder>

namespace quorvane::PasteboardFormats {

namespace {

const QString kTextUtf8 = QStringLiteral("text/plain;charset=utf-8");
const QString kTextPlain = QStringLiteral("text/plain");
const QString kUtf8String = QStringLiteral("UTF8_STRING");
const QString kString = QStringLiteral("STRING");
const QString kText = QStringLiteral("TEXT");
const QString kCompoundText = QStringLiteral("COMPOUND_TEXT");
const QString kHtml = QStringLiteral("text/html");
const QString kRtf = QStringLiteral("text/rtf");
const QString kApplicationRtf = QStringLiteral("application/rtf");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");
// Qt's own in-process image format, offered by Qt programs next to the
// real image types; it names no format of its own.
const QString kQtImage = QStringLiteral("application/x-qt-image");

bool isLegacyText(const QString& target)
{
    return target == kUtf8String || target == kString || target == kText || target == kCompoundText;
}

bool isPlainTextMime(const QString& target)
{
    return target.compare(kTextPlain, Qt::CaseInsensitive) == 0
        || target.startsWith(kTextPlain + QLatin1Char(';'), Qt::CaseInsensitive);
}

std::optional<QString> firstPresent(const QStringList& targets, const QStringList& wanted)
{
    for (const QString& w : wanted)
        for (const QString& t : targets)
            if (t.compare(w, Qt::CaseInsensitive) == 0)
                return t;
    return std::nullopt;
}

bool isOnThisHost(const QUrl& url)
{
    const QString host = url.host();
    return host.isEmpty() || host == QLatin1String("localhost") || host == QHostInfo::localHostName();
}

QString fromUtf8Strict(const QByteArray& data, bool* ok)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(data);
    *ok = !decoder.hasError();
    return text;
}

// The path of a file URL, only when it names a file unambiguously: an
// absolute path, without NUL bytes (which would cut it short wherever it
// reaches the system), whose bytes are valid UTF-8. A relative path would
// be resolved against whatever folder we happen to run in.
std::optional<QString> localPath(const QUrl& url)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return std::nullopt;
    bool ok = false;
    const QString path = fromUtf8Strict(bytes, &ok);
    if (!ok)
        return std::nullopt;
    return path;
}

QByteArray stripTrailingNuls(QByteArray data)
{
    while (data.endsWith('\0'))
        data.chop(1);
    return data;
}

// Offers the payload as given and, next to an encoded image, Qt's image
// format, so that Qt converts the picture for readers that want another
// type. The picture is decoded only when such a reader asks: held decoded,
// a 4K screenshot would cost 33 MB for as long as we own the clipboard.
class PayloadMimeData : public QMimeData {
public:
    void setEncodedImage(const QByteArray& encoded) { m_image = encoded; }
    // The text as UTF-8, decoded only for a reader that asks for a string:
    // served as UTF8_STRING it is passed on as it is, however long.
    void setPlainText(const QByteArray& utf8) { m_text = utf8; }
    bool hasPlainText() const { return !m_text.isNull(); }

    QStringList formats() const override
    {
        QStringList list = QMimeData::formats();
        if (!m_text.isNull() && !list.contains(kTextPlain))
            list.append(kTextPlain);
        if (!m_image.isEmpty() && !list.contains(kQtImage))
            list.append(kQtImage);
        return list;
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override
    {
        if (type == kQtImage && !m_image.isEmpty())
            return QImage::fromData(m_image);
        if (type == kTextPlain && !m_text.isNull()) {
            if (metaType == QMetaType::fromType<QString>())
                return QString::fromUtf8(m_text);
            return m_text;
        }
        return QMimeData::retrieveData(type, metaType);
    }

private:
    QByteArray m_image;
    QByteArray m_text;
};

// Reads the header only. A picture above the pixel budget is offered as
// its bytes but never decoded for a reader that wants another type: the
// bytes may be another program's, and decoding a picture that claims
// billions of pixels would stall us.
bool isDecodableImage(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid() && ImageHandle::isWithinPixelBudget(reader.size());
}

} // namespace

QStringList privacyMarkerTypes()
{
    return {QStringLiteral("org.nspasteboard.ConcealedType"), QStringLiteral("org.nspasteboard.TransientType"),
            QStringLiteral("org.nspasteboard.AutoGeneratedType")};
}

QString passwordManagerHintType() { return QStringLiteral("x-kde-passwordManagerHint"); }

bool isSecretHint(const QByteArray& data) { return stripTrailingNuls(data).trimmed() == "secret"; }

bool hasPrivacyMarker(const QStringList& types)
{
    for (const QString& marker : privacyMarkerTypes())
        if (types.contains(marker))
            return true;
    return types.contains(passwordManagerHintType());
}

QStringList offeredTypes(const QStringList& targets, bool hintIsSecret)
{
    const QStringList markers = privacyMarkerTypes();
    const bool hasMimeText = std::any_of(targets.begin(), targets.end(), isPlainTextMime);
    QStringList types;
    auto add = [&types](const QString& type) {
        if (!types.contains(type))
            types.append(type);
    };
    for (const QString& target : targets) {
        if (target == passwordManagerHintType()) {
            if (hintIsSecret)
                add(target);
        } else if (markers.contains(target)) {
            add(target);
        } else if (isLegacyText(target)) {
            if (!hasMimeText)
                add(kTextPlain);
        } else if (target.contains(QLatin1Char('/')) && target != kQtImage) {
            add(target);
        }
    }
    return types;
}

QList<PlannedRead> readPlan(const QStringList& targets)
{
    QList<PlannedRead> plan;
    auto want = [&](Role role, const QStringList& candidates) {
        if (const auto target = firstPresent(targets, candidates))
            plan.append({role, *target});
    };
    // UTF8_STRING first: it carries the text as the program holds it,
    // while GTK offers its text/plain types with CRLF line ends, as MIME
    // text asks; those would add a \r to every line pasted into a terminal.
    want(Role::Text, {kUtf8String, kTextUtf8, kTextPlain, kString, kText});
    want(Role::Html, {kHtml});
    want(Role::Rtf, {kRtf, kApplicationRtf});
    want(Role::Image, PasteboardContents::imageTypes());
    want(Role::FileList, {kUriList, kGnomeFiles});
    return plan;
}

void storeRead(PasteboardContents& contents, const PlannedRead& read, const QByteArray& data)
{
    switch (read.role) {
    case Role::Text:
        contents.text = decodeText(read.target, data);
        break;
    case Role::Html:
        contents.html = htmlAsUtf8(data);
        break;
    case Role::Rtf:
        contents.rtf = data;
        break;
    case Role::Image:
        // An owner that answers with nothing has no image to give.
        if (!data.isEmpty()) {
            contents.image = data;
            contents.imageType = read.target.toLower();
        }
        break;
    case Role::FileList:
        contents.fileUrls = localFileUrls(read.target, data);
        break;
    }
}

QString decodeText(const QString& target, const QByteArray& data)
{
    const QByteArray bytes = stripTrailingNuls(data);
    if (target == kString)
        return QString::fromLatin1(bytes);
    bool ok = true;
    QString text = fromUtf8Strict(bytes, &ok);
    // TEXT lets the owner pick the encoding; an old owner picks Latin-1.
    if (!ok && target == kText)
        return QString::fromLatin1(bytes);
    return text;
}

QByteArray htmlAsUtf8(const QByteArray& data)
{
    if (data.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        return QString(decoder.decode(data.mid(2))).toUtf8();
    }
    if (data.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(QStringDecoder::Utf16BE);
        return QString(decoder.decode(data.mid(2))).toUtf8();
    }
    if (data.startsWith("\xEF\xBB\xBF"))
        return data.mid(3);
    return data;
}

QList<QUrl> localFileUrls(const QString& target, const QByteArray& data)
{
    QList<QByteArray> lines = stripTrailingNuls(data).split('\n');
    if (target == kGnomeFiles && !lines.isEmpty()) {
        const QByteArray action = lines.first().trimmed();
        if (action == "copy" || action == "cut")
            lines.removeFirst();
    }
    QList<QUrl> urls;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        // The host part names this machine or none; toLocalFile() would
        // turn a named host into a network path.
        if (!url.isValid() || !url.isLocalFile() || !isOnThisHost(url))
            continue;
        if (const auto path = localPath(url))
            urls.append(QUrl::fromLocalFile(*path));
    }
    return urls;
}

PasteboardContents contentsFromPayload(const PasteboardPayload& payload)
{
    PasteboardContents contents;
    const auto hint = payload.value(passwordManagerHintType());
    contents.types = offeredTypes(payload.types(), hint && isSecretHint(*hint));
    for (const PlannedRead& read : readPlan(payload.types())) {
        // The text as its writer had it, unless decoding would have dropped
        // its trailing NULs.
        if (read.role == Role::Text && payload.plainText && isPlainTextMime(read.target)
            && !payload.plainText->endsWith(QChar(0))) {
            contents.text = *payload.plainText;
            continue;
        }
        storeRead(contents, read, payload.value(read.target).value_or(QByteArray()));
    }
    return contents;
}

PasteboardPayload payloadFromContents(const PasteboardContents& contents)
{
    PasteboardPayload payload;
    if (contents.text)
        payload.set(kTextPlain, contents.text->toUtf8());
    if (contents.html)
        payload.set(kHtml, *contents.html);
    if (contents.rtf)
        payload.set(kRtf, *contents.rtf);
    if (contents.image)
        payload.set(contents.imageType, *contents.image);
    if (!contents.fileUrls.isEmpty()) {
        QByteArrayList encoded;
        for (const QUrl& url : contents.fileUrls)
            encoded.append(url.toEncoded());
        payload.set(kUriList, encoded.join("\r\n") + "\r\n");
        if (contents.hasType(kGnomeFiles))
            payload.set(kGnomeFiles, "copy\n" + encoded.join('\n'));
    }
    if (payload.formats.isEmpty())
        return payload;
    // Kept contents stay marked, so that other managers skip them too.
    for (const QString& marker : privacyMarkerTypes())
        if (contents.hasType(marker))
            payload.set(marker, QByteArray());
    if (contents.hasType(passwordManagerHintType()))
        payload.set(passwordManagerHintType(), "secret");
    return payload;
}

QMimeData* mimeDataFromPayload(const PasteboardPayload& payload)
{
    auto* mime = new PayloadMimeData;
    bool imageSet = false;
    const QStringList imageTypes = PasteboardContents::imageTypes();
    for (const auto& [type, data] : payload.formats) {
        if (isPlainTextMime(type) && !mime->hasPlainText())
            mime->setPlainText(stripTrailingNuls(data));
        if (type != kTextPlain)
            mime->setData(type, data);
        if (!imageSet && imageTypes.contains(type, Qt::CaseInsensitive) && isDecodableImage(data)) {
            mime->setEncodedImage(data);
            imageSet = true;
        }
    }
    return mime;
}

} // namespace quorvane::PasteboardFormats
