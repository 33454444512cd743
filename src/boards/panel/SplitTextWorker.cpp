#include "boards/panel/SplitTextWorker.h"

#include "boards/BoardTextFile.h"
#include "boards/panel/CutText.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <limits>
#include <mutex>

namespace quorvane {

namespace {

struct Op {
    enum class Kind { replace, append, edit, mode, text, contents };
    Kind kind = Kind::edit;
    quint64 revision = 0;
    QString text;
    int position = 0;
    int removed = 0;
    int caret = 0;
    bool build = false;
    PasteSplitMode mode = PasteSplitMode::single;
    PlainTextDocuments::Look look;
    std::function<void(const QString&)> textThen;
    std::function<void(const QStringList&)> contentsThen;
    std::shared_ptr<std::promise<QString>> waiting; // answered on the worker
};

// A built document on its way to the GUI thread: deleted with the
// message when nobody is left to take it.
struct DocumentInTransit {
    QTextDocument* document = nullptr;
    ~DocumentInTransit() { delete document; }
};

// One worker at a time per editor, few editors: a pool of its own keeps
// the editors' work from waiting behind the program's other background
// work.
QThreadPool& pool()
{
    static QThreadPool* threads = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(2);
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return *threads;
}

} // namespace

struct SplitTextWorker::State {
    std::mutex lock;
    QList<Op> queue;       // guarded by lock
    bool running = false;  // guarded by lock
    QObject* receiver;     // guarded by lock; none once the worker is gone
    std::function<void(const Analysis&)> analysed;
    std::function<void(const Loaded&)> loaded;

    // The worker's own, touched by one worker at a time. The editor's
    // document as CutText has it, so that its changes apply here as the
    // document reports them.
    QString shown;
    quint64 revision = 0;
    PasteSplitMode mode = PasteSplitMode::single;
    bool changed = false;

    bool alive()
    {
        const std::lock_guard guard(lock);
        return receiver != nullptr;
    }

    // Runs `call` on the GUI thread, unless the receiver is gone.
    template <typename Call>
    bool deliver(Call&& call)
    {
        const std::lock_guard guard(lock);
        if (!receiver)
            return false;
        QMetaObject::invokeMethod(receiver, std::forward<Call>(call), Qt::QueuedConnection);
        return true;
    }

    void post(Op op, const std::shared_ptr<State>& self)
    {
        bool start = false;
        {
            const std::lock_guard guard(lock);
            queue.append(std::move(op));
            start = !running;
            running = true;
        }
        if (start)
            pool().start([self] { self->drain(); });
    }

    void drain()
    {
        for (;;) {
            QList<Op> ops;
            {
                const std::lock_guard guard(lock);
                if (queue.isEmpty()) {
                    running = false;
                    return;
                }
                ops.swap(queue);
            }
            for (Op& op : ops)
                apply(op);
            bool more = false;
            {
                const std::lock_guard guard(lock);
                more = !queue.isEmpty();
            }
            // Changes still queued make this answer old before it is out.
            if (changed && !more && alive())
                analyse();
        }
    }

    void place(int position, int removed, const QString& added)
    {
        const int length = int(shown.size());
        const int at = std::clamp(position, 0, length);
        shown.replace(at, std::clamp(removed, 0, length - at), added);
    }

    // The text becomes `text` and a document of it goes to the editor,
    // which shows it as the copy here has it.
    void putIn(const QString& text, int caret, const PlainTextDocuments::Look& look, bool hasHeader)
    {
        shown = CutText::shown(text, look.cutLongLines);
        changed = true;
        send(text, std::min(caret, int(shown.size())), look, hasHeader);
    }

    void apply(Op& op)
    {
        switch (op.kind) {
        case Op::Kind::replace:
            revision = op.revision;
            if (op.build) {
                const QString text = PasteSplit::normalizedLineEnds(op.text);
                putIn(text, op.caret, op.look, BoardTextFile::hasHeaderLine(text));
            } else {
                shown = op.text;
                changed = true;
            }
            return;
        case Op::Kind::append: {
            const QString added = PasteSplit::normalizedLineEnds(op.text);
            const QString text = PasteSplit::joinedAfterBlankLine(CutText::joined(shown), added);
            revision = op.revision;
            putIn(text, std::numeric_limits<int>::max(), op.look, BoardTextFile::hasHeaderLine(added));
            return;
        }
        case Op::Kind::edit:
            place(op.position, op.removed, op.text);
            revision = op.revision;
            changed = true;
            return;
        case Op::Kind::mode:
            if (mode != op.mode)
                changed = true;
            mode = op.mode;
            return;
        case Op::Kind::text:
            if (op.waiting)
                op.waiting->set_value(CutText::joined(shown));
            else
                deliver([then = std::move(op.textThen), copy = CutText::joined(shown)] { then(copy); });
            return;
        case Op::Kind::contents:
            deliver([then = std::move(op.contentsThen), items = PasteSplit::contents(CutText::joined(shown), op.mode)] {
                then(items);
            });
            return;
        }
    }

    // A document of `text`, for the editor to take over.
    void send(const QString& text, int caret, const PlainTextDocuments::Look& look, bool hasHeader)
    {
        auto transit = std::make_shared<DocumentInTransit>();
        // Nobody left to show it: not built.
        if (alive())
            transit->document = PlainTextDocuments::build(text, look, nullptr);
        Loaded result{revision, nullptr, caret, hasHeader};
        deliver([then = loaded, transit, result]() mutable {
            result.document = std::exchange(transit->document, nullptr);
            // Without a thread until here: the GUI thread takes it.
            if (result.document)
                result.document->moveToThread(QThread::currentThread());
            then(result);
        });
    }

    void analyse()
    {
        changed = false;
        const QString text = CutText::joined(shown);
        Analysis result{revision, mode, PasteSplit::counts(text),
                        CutText::shownRanges(shown, PasteSplit::itemRanges(text, mode))};
        deliver([then = analysed, result] { then(result); });
    }
};

SplitTextWorker::SplitTextWorker(QObject* receiver, std::function<void(const Analysis&)> analysed,
                                 std::function<void(const Loaded&)> loaded)
    : m_state(std::make_shared<State>())
{
    m_state->receiver = receiver;
    m_state->analysed = std::move(analysed);
    m_state->loaded = std::move(loaded);
}

SplitTextWorker::~SplitTextWorker()
{
    const std::lock_guard guard(m_state->lock);
    m_state->receiver = nullptr;
    // What is still queued is dropped; a request under way ends unanswered.
    m_state->queue.clear();
}

void SplitTextWorker::replace(quint64 revision, const QString& text, bool build, int caret,
                              const PlainTextDocuments::Look& look)
{
    Op op;
    op.kind = Op::Kind::replace;
    op.revision = revision;
    op.text = text;
    op.build = build;
    op.caret = caret;
    op.look = look;
    m_state->post(std::move(op), m_state);
}

void SplitTextWorker::append(quint64 revision, const QString& added, const PlainTextDocuments::Look& look)
{
    Op op;
    op.kind = Op::Kind::append;
    op.revision = revision;
    op.text = added;
    op.look = look;
    m_state->post(std::move(op), m_state);
}

void SplitTextWorker::edit(quint64 revision, int position, int removed, const QString& added)
{
    Op op;
    op.kind = Op::Kind::edit;
    op.revision = revision;
    op.position = position;
    op.removed = removed;
    op.text = added;
    m_state->post(std::move(op), m_state);
}

void SplitTextWorker::setMode(PasteSplitMode mode)
{
    Op op;
    op.kind = Op::Kind::mode;
    op.mode = mode;
    m_state->post(std::move(op), m_state);
}

void SplitTextWorker::text(std::function<void(const QString&)> then)
{
    Op op;
    op.kind = Op::Kind::text;
    op.textThen = std::move(then);
    m_state->post(std::move(op), m_state);
}

QString SplitTextWorker::waitForText()
{
    Op op;
    op.kind = Op::Kind::text;
    op.waiting = std::make_shared<std::promise<QString>>();
    std::future<QString> answer = op.waiting->get_future();
    m_state->post(std::move(op), m_state);
    return answer.get();
}

void SplitTextWorker::contents(PasteSplitMode mode, std::function<void(const QStringList&)> then)
{
    Op op;
    op.kind = Op::Kind::contents;
    op.mode = mode;
    op.contentsThen = std::move(then);
    m_state->post(std::move(op), m_state);
}

} // namespace quorvane
