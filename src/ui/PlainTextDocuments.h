#pragma once

#include "ui/DisplayBreaks.h"

#include <QFont>
#include <QString>
#include <QTextOption>

#include <functional>

class QPlainTextEdit;
class QTextDocument;
class QThread;

namespace quorvane {

// Documents of a plain-text editor made and unmade away from the GUI
// thread. Putting a text of megabytes into an editor there costs seconds
// (every line becomes a block, the blocks are laid out, readers are told
// of the whole text), and so does throwing it away: here the document is
// built on a worker and the editor only takes it over.
namespace PlainTextDocuments {

// What an editor's document carries of the editor's look; read on the
// GUI thread, used on the worker.
struct Look {
    QFont font;
    QTextOption option;
    qreal margin = 4;
    // The editor shows long lines cut for display (a CutLinesTextEdit),
    // at this length.
    bool cutLongLines = false;
    qsizetype longestLine = DisplayBreaks::longestShownLine;
};
Look lookOf(const QPlainTextEdit& editor);

// Texts up to this many characters go into an editor directly: their cost
// there stays small.
inline constexpr qsizetype directLimit = 64 * 1024;
// While a large text is being built, the editor shows this much of its
// beginning.
inline constexpr qsizetype beginningShown = 16 * 1024;

// Builds, on the calling thread (any), a document holding `text` as a
// plain-text editor holds it, its blocks ready to be laid out as they come
// into view. It is handed to `owner` (the thread that will use it).
QTextDocument* build(const QString& text, const Look& look, QThread* owner);

// The editor takes the document over (its caret at `caret`, clamped) and
// lets go of the one it had, which is thrown away off the GUI thread.
void install(QPlainTextEdit& editor, QTextDocument* document, int caret);

// Shows the beginning of a text while the whole is being built: read only,
// replaced by install().
void showBeginning(QPlainTextEdit& editor, const QString& text);
// Keeps the editor's text as it is, read only, until install() brings the
// text that is being built.
void hold(QPlainTextEdit& editor);
// The editor shows only part of a text on its way (shown or held).
bool isLoading(const QPlainTextEdit& editor);

// Deletes a document on a worker; small ones at once.
void dispose(QTextDocument* document);

// Puts `text` into the editor, made ready by `prepare` (on the worker for a
// large text), with the caret at `caret`: a small text at once, a large
// one through build() on a worker, its beginning shown meanwhile. A later
// load overtakes one still under way.
void load(QPlainTextEdit& editor, const QString& text, const std::function<QString(const QString&)>& prepare,
          int caret);

} // namespace PlainTextDocuments

} // namespace quorvane
