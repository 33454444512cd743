#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane {

// Apertium's names for languages and language pairs. The mode handed to
// apertium is always built from this fixed table, never from input: a
// language code that the table lacks has no mode.
namespace ApertiumPairs {

// Apertium's three-letter name of a language code ("en", "en-GB": "eng"); none when unknown.
std::optional<QString> languageName(const QString& code);
// The installed mode that translates `source` into `target`, among the
// modes `apertium -l` listed; none when no installed mode does.
std::optional<QString> modeFor(const QString& source, const QString& target, const QStringList& installedModes);
// The Debian package that carries the pair, when Debian has one.
std::optional<QString> packageFor(const QString& source, const QString& target);
// The mode names in `apertium -l` output (one per line, indented).
QStringList parseModeList(const QByteArray& output);

} // namespace ApertiumPairs

} // namespace quorvane
