#pragma once

#include <QString>

namespace quorvane {

// What the report form lets through: a description of 1 to 5000 UTF-16
// units once trimmed, and a reply address that is empty or plausible.
class ReportValidation {
public:
    static constexpr qsizetype maxDescriptionLength = 5000;
    static constexpr qsizetype maxEmailLength = 200;

    // The description's length as it counts: trimmed of white space and
    // line breaks, in UTF-16 code units.
    static qsizetype descriptionLength(const QString& description);
    static bool descriptionTooLong(const QString& description);
    static bool descriptionTooLong(qsizetype descriptionLength) { return descriptionLength > maxDescriptionLength; }
    // Empty (or spaces and tabs only) is acceptable: the field is optional.
    static bool emailAcceptable(const QString& email);
    static bool canSend(const QString& description, const QString& email, bool isSending);
    // The same for a description whose length (as descriptionLength()
    // counts it) is known: a form follows it without reading the text.
    static bool canSend(qsizetype descriptionLength, const QString& email, bool isSending);
};

} // namespace quorvane
