#pragma once

#include <QString>

#include <functional>

class QPlainTextEdit;

namespace quorvane::BackgroundPlainText {

// Texts up to this many code units are set at once.
inline constexpr qsizetype atOnceLimit = 64 * 1024;

// Puts `text` into `editor` without holding up the windows: a short text at
// once; a long one (a copied log, megabytes of links) is laid into a
// document on a worker, where splitting it into lines costs what it costs,
// and handed to the editor once made. Meanwhile the editor is empty and
// takes no typing. Long lines are cut for display only in a
// CutLinesTextEdit, which reads them back whole. `shown` runs once the text is in (at once for a short
// one); nothing happens when the editor is gone by then.
void set(QPlainTextEdit* editor, const QString& text, std::function<void()> shown = {});

// The editor is still waiting for its long text.
bool isLoading(const QPlainTextEdit* editor);

} // namespace quorvane::BackgroundPlainText
