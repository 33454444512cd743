#include "store/SharedText.h"

namespace quorvane {

namespace {

// A part of at least this share of its text shares the text's storage.
constexpr qsizetype sharedFromFraction = 4;

} // namespace

QString sharedPart(const QString& text, qsizetype from, qsizetype length)
{
    Q_ASSERT(from >= 0 && length >= 0 && from + length <= text.size());
    if (from == 0 && length == text.size())
        return text;
    // Text without storage of its own (a literal, raw data) is not shared:
    // the part must not outlive characters it does not own.
    if (length == 0 || !text.data_ptr().isMutable() || length * sharedFromFraction < text.size())
        return text.sliced(from, length);
    QString::DataPointer part = text.data_ptr(); // holds a reference to the storage
    part.setBegin(part.data() + from);
    part.size = length;
    return QString(std::move(part));
}

} // namespace quorvane
