#pragma once

#include <QString>

// Texts of every kind of character a history holds, and the form each is
// held in: one byte a character exactly when every character is Latin-1.
struct ItemTextCase {
    const char* name;
    QString text;
    bool latin1;
};

inline QList<ItemTextCase> itemTextCases()
{
    return {
        {"ascii", QStringLiteral("plain words, 42 of them"), true},
        {"latin1 above 127", QStringLiteral("Gr\u00FC\u00DFe \u00BD \u00FF \u00A0nbsp"), true},
        {"bmp beyond latin1", QStringLiteral("Preis: 5 \u20AC"), false},
        {"surrogate pair", QStringLiteral("smile \U0001F600 ok"), false},
        {"empty", QStringLiteral(""), true},
        {"absent", QString(), true},
        {"nul in latin1", QString(QStringLiteral("a\u00E4")).append(QChar(0)).append(QStringLiteral("b")), true},
        {"nul in utf16", QString(QStringLiteral("\u20AC")).append(QChar(0)).append(QStringLiteral("x")), false},
    };
}
