/*
 * Turns a text file on disk into a string, or into a failure with words for the alert. read()
 * makes the cheap checks first (suffix, existence, size), then reads the bytes and gives them to
 * the RTF reader or to decode(). Both ways end in the same line-end normalization. A Result from
 * read() holds either text or a failure, never both.
 */
#include "boards/BoardTextFile.h"

#include "boards/PasteSplit.h"
#include "store/RtfPlainText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace quorvane::BoardTextFile {

QString Result::alertTitle() const
{
    if (failure == Failure::unsupportedType)
        return QStringLiteral("Unsupported file type");
    return QStringLiteral("Could not read file");
}

QString Result::alertText() const
{
    // read() leaves `reason` empty for this failure, so the advice is worded here.
    if (failure == Failure::unsupportedType)
        return QStringLiteral("Drop a .txt, .md, .rtf, or .csv file. For Word, LibreOffice, PDF, or notes apps: "
                              "copy the text and paste it into Add Text instead.");
    return reason;
}

bool isSupported(const QString& path)
{
    // Only the last suffix counts, in either case: "notes.old.TXT" passes as "txt", and a name
    // without a dot is refused.
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("txt") || extension == QLatin1String("md")
           || extension == QLatin1String("rtf") || extension == QLatin1String("csv");
}

QString decode(const QByteArray& bytes)
{
    QString text;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        text = decoder.decode(bytes);
    } else {
        // Stateless makes a sequence cut off at the end an error instead of holding it for a next
        // call. The bytes 63 61 66 E9 thus fail as UTF-8 and come back as "café" from
        // Windows-1252.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = Windows1252::decode(bytes);
    }
    return PasteSplit::normalizedLineEnds(text);
}

Result read(const QString& path)
{
    Result result;
    if (!isSupported(path)) {
        result.failure = Failure::unsupportedType;
        return result;
    }
    const QFileInfo info(path);
    if (!info.isFile()) {
        result.failure = Failure::unreadable;
        result.reason = QStringLiteral("The file “%1” couldn’t be opened because there is no such file.")
                            .arg(info.fileName());
        return result;
    }
    if (info.size() > maxBytes) {
        result.failure = Failure::unreadable;
        result.reason = QStringLiteral("The file “%1” is larger than 10 MB. Copy the part you need and paste it "
                                       "into Add Text instead.")
                            .arg(info.fileName());
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = Failure::unreadable;
        result.reason = QStringLiteral("The file “%1” couldn’t be opened: %2").arg(info.fileName(), file.errorString());
        return result;
    }
    // Read no more than the limit, should the file have grown meanwhile.
    const QByteArray bytes = file.read(maxBytes + 1);
    // The one byte asked for beyond the limit shows the overrun: 10,485,760 bytes pass, 10,485,761
    // do not.
    if (bytes.size() > maxBytes) {
        result.failure = Failure::unreadable;
        result.reason = QStringLiteral("The file “%1” is larger than 10 MB.").arg(info.fileName());
        return result;
    }
    if (info.suffix().toLower() == QLatin1String("rtf")) {
        // The RTF reader takes the raw bytes, so decode() and its guess at the encoding are
        // skipped.
        const auto text = RtfPlainText::read(bytes);
        if (!text) {
            result.failure = Failure::unreadable;
            result.reason = QStringLiteral("The file “%1” isn’t in the correct format.").arg(info.fileName());
            return result;
        }
        result.text = PasteSplit::normalizedLineEnds(*text);
        return result;
    }
    result.text = decode(bytes);
    return result;
}

bool hasHeaderLine(const QString& text)
{
    for (const QString& line : PasteSplit::lines(text)) {
        if (PasteSplit::isHeader(line))
            return true;
    }
    return false;
}

} // namespace quorvane::BoardTextFile
