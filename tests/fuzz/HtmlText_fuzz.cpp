// HTML another program offers beside its plain text: the preview that marks
// the page's inline code. The bytes up to the first NUL are the plain text,
// the rest the HTML (in any encoding a browser sends).
#include "FuzzTarget.h"
#include "platform/PasteboardFormats.h"
#include "store/RichPreviewBuilder.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>

QUORVANE_FUZZ_TARGET(HtmlText)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString plain = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QByteArray html = split < 0 ? bytes : bytes.mid(split + 1);
    const QString page = QString::fromUtf8(quorvane::PasteboardFormats::htmlAsUtf8(html));
    const quorvane::RichPreviewBuilder::Result result = quorvane::RichPreviewBuilder::build(plain, page);
    // A code text is never empty, and marks are only ever added.
    if (result.inlineCodeSegments)
        for (const QString& segment : *result.inlineCodeSegments)
            if (segment.isEmpty())
                std::abort();
    (void)quorvane::RichPreviewBuilder::codeText(page);
}
