// RTF another program offers on the clipboard: its plain text, and the
// split of a document into the parts a join of several copies puts together.
#include "FuzzTarget.h"
#include "store/RtfJoiner.h"
#include "store/RtfPlainText.h"

#include <QByteArray>

QUORVANE_FUZZ_TARGET(Rtf)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)quorvane::RtfPlainText::read(bytes);
    (void)quorvane::RtfJoiner::split(bytes);
}
