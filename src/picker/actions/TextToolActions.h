#pragma once

#include "picker/actions/TextTools.h"
#include "store/ClipboardItem.h"

#include <QObject>

class QThreadPool;

namespace quorvane {

class ActionResults;

// The "Transform" entries of a text item: each rewrites the item's text
// and delivers it as a new item on top of the history; the item itself
// stays as it was. A rewrite that leaves nothing (joined or cleaned-up
// blanks, an extraction that finds nothing) does nothing; a clean-up that
// changes nothing points at the item itself. Main thread.
class TextToolActions : public QObject {
    Q_OBJECT
public:
    // `workers` runs the extractions; none: the application's pool.
    explicit TextToolActions(ActionResults& results, QThreadPool* workers = nullptr, QObject* parent = nullptr);

    void toUppercase(const ClipboardItem& item);
    void toLowercase(const ClipboardItem& item);
    void toTitleCase(const ClipboardItem& item);
    void removeLineBreaks(const ClipboardItem& item);
    void cleanUpFormatting(const ClipboardItem& item);
    // `kind` is an extract kind's raw value; an unknown one does nothing.
    // The finder reads the whole text on a worker, so that a huge text never
    // holds up the windows; what it finds is delivered once it is done
    // (nothing when these actions are gone by then).
    void extractClicked(const ClipboardItem& item, const QString& kind);

private:
    void deliverUnlessEmpty(const QString& text);

    ActionResults& m_results;
    QThreadPool* m_workers;
};

} // namespace quorvane
