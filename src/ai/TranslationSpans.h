#pragma once

#include <QList>
#include <QString>

namespace quorvane {

// The parts of a text that a translation keeps as they are: web and e-mail
// addresses, domain and file names, file paths, and code between backticks
// or in a fenced block. An engine would take their words for prose: given
// "https://quorvane.app" it translated "app" and capitalised it after the
// dot as if a sentence began there.
namespace TranslationSpans {

struct Piece {
    QString text;
    bool translate = true; // false: kept word for word
    bool operator==(const Piece&) const = default;
};

// `text` cut into pieces, in order, that join back into it; neighbouring
// pieces differ in `translate`. A text without such parts is one piece.
QList<Piece> split(const QString& text);

} // namespace TranslationSpans

} // namespace quorvane
