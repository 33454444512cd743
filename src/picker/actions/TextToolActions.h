#pragma once

#include "picker/actions/TextTools.h"
#include "store/ClipboardItem.h"

#include <QObject>

#include <functional>

class QThreadPool;

namespace quorvane {

class ActionResults;

// The "Transform" entries of a text item: each rewrites the item's text
// and delivers it as a new item on top of the history; the item itself
// stays as it was. A rewrite that leaves nothing (joined or cleaned-up
// blanks, an extraction that finds nothing) does nothing; a clean-up that
// changes nothing points at the item itself.
//
// A text may be megabytes long: every rewrite reads it on a worker, and
// the new item is made there too, so that the windows never wait for it.
// Meanwhile the item shows as being processed; what the worker made is
// delivered once it is done (nothing when these actions are gone by then).
// Called on the main thread.
class TextToolActions : public QObject {
    Q_OBJECT
public:
    // `workers` runs the rewrites; none: the application's pool.
    explicit TextToolActions(ActionResults& results, QThreadPool* workers = nullptr, QObject* parent = nullptr);

    void toUppercase(const ClipboardItem& item);
    void toLowercase(const ClipboardItem& item);
    void toTitleCase(const ClipboardItem& item);
    void removeLineBreaks(const ClipboardItem& item);
    void cleanUpFormatting(const ClipboardItem& item);
    // `kind` is an extract kind's raw value; an unknown one does nothing.
    void extractClicked(const ClipboardItem& item, const QString& kind);

private:
    // What is done with the rewritten text.
    enum class Delivery {
        always,            // even an empty or unchanged text
        unlessEmpty,       // nothing when the text is empty
        unlessEmptyOrSame, // nothing when empty; the item itself when unchanged
    };
    struct Outcome;

    void rewrite(const ClipboardItem& item, Delivery delivery, std::function<QString(const QString&)> rule);
    void deliver(const QUuid& sourceId, const Outcome& outcome);

    ActionResults& m_results;
    QThreadPool* m_workers;
};

} // namespace quorvane
