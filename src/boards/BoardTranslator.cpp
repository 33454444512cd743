/*
 * Makes a translated copy of a board and puts it at the top of the library. translateBoard()
 * starts copying the asset files and sets up a shared Run, which a step function walks through the
 * event loop. A step sends off one text and returns; the answer's callback posts the next step, so
 * a run has one text out at a time. Once items and files are both done, the last step stores the
 * new board, or drops it with its files when the feature was switched off or every text sent had
 * failed. m_runs owns the step, while the callbacks refer to it weakly.
 */
#include "boards/BoardTranslator.h"

#include "ai/ItemAiRequests.h"
#include "ai/LanguageNames.h"
#include "ai/TranslationRetry.h"
#include "ai/Translator.h"
#include "boards/BoardStore.h"
#include "store/ClipboardManager.h"
#include "store/ClipboardItem.h"
#include "store/DiagnosticLogger.h"
#include "store/PerceivedText.h"

#include <QPointer>
#include <QTimer>

namespace quorvane {

namespace {

// Returned by reference so that setShared() and the destructor can write the pointer. It does not
// own the translator and is null until one is set.
BoardTranslator*& sharedInstance()
{
    static BoardTranslator* instance = nullptr;
    return instance;
}

// Why a board got no translation at all, in the words an item's failed
// translation uses; a failure of no known kind is told by the engine's own
// description, which names the cause ("the model server answered HTTP 500").
QString whyNothingTranslated(const TranslationError& error, const QString& target)
{
    if (const std::optional<QString> known = TranslationRetry::knownTranslationFailure(error, target))
        return *known;
    const QString own = error.description().trimmed();
    return own.isEmpty() ? TranslationRetry::userFriendlyTranslationError(error, target) : own;
}

} // namespace

BoardTranslator::BoardTranslator(BoardStore* boards, ClipboardManager* store, Translator* translator,
                                 ItemAiRequests* requests, QObject* parent)
    : QObject(parent), m_boards(boards), m_store(store), m_translator(translator), m_requests(requests)
{
}

BoardTranslator::~BoardTranslator()
{
    // Destroying a translator that is not the shared one leaves the shared pointer alone.
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

BoardTranslator* BoardTranslator::shared() { return sharedInstance(); }
void BoardTranslator::setShared(BoardTranslator* translator) { sharedInstance() = translator; }

bool BoardTranslator::isAvailable() const
{
    const StoreSettings& s = m_store->settings();
    return s.aiFeaturesEnabled && s.translateEnabled && m_translator && m_translator->isAvailable();
}

QString BoardTranslator::notice(const QString& boardName, const Outcome& outcome)
{
    // A run refused or stopped by the switches gives no reason, and the hint at the settings takes
    // its place. With a board and one failure the notice reads: Translated as “Notes (Spanish)” —
    // 1 item kept original text.
    if (!outcome.board)
        return QStringLiteral("Could not translate ") + boardName + QStringLiteral(" \u2014 ")
               + outcome.whyNone.value_or(QStringLiteral("check Settings \u2192 AI"));
    QString text = QStringLiteral("Translated as \u201C") + outcome.board->name + QStringLiteral("\u201D");
    if (outcome.failedCount > 0)
        text += QStringLiteral(" \u2014 ") + QString::number(outcome.failedCount)
                + (outcome.failedCount == 1 ? QStringLiteral(" item") : QStringLiteral(" items"))
                + QStringLiteral(" kept original text");
    return text;
}

void BoardTranslator::translateBoard(const QUuid& boardId, const QString& target, std::function<void(Outcome)> done)
{
    const StoreSettings& settings = m_store->settings();
    const std::optional<Board> source = m_boards->board(boardId);
    if (!settings.aiFeaturesEnabled || !settings.translateEnabled || !source) {
        // Told from the event loop, so the caller never hears `done` before this call has
        // returned.
        QTimer::singleShot(0, [done] { done(Outcome{}); });
        return;
    }
    struct Run {
        Board source;
        Board copy;
        QString target;
        // The next source item to handle. It moves on before a text is sent, so the following step
        // resumes behind that text.
        int index = 0;
        int sent = 0; // texts handed to the translation
        int failed = 0;
        std::optional<TranslationError> firstError;
        std::function<void(Outcome)> done;
        // The files are copied to the new board's folder meanwhile; the run
        // ends once they are.
        bool copyingFiles = false;
        std::function<void()> whenFilesCopied;
    };
    auto run = std::make_shared<Run>();
    run->source = *source;
    run->target = target;
    run->done = std::move(done);
    // The id is fixed before the board exists in the library, because the files need its folder
    // now.
    run->copy.id = QUuid::createUuid();
    // Must be set before the call below: a small folder is copied at once and `done` clears the
    // flag inside that call. Set afterwards, it would stay true and the run would never end.
    run->copyingFiles = true;
    m_boards->copyAssetDirectory(source->id, run->copy.id, source->name, [run](bool copied, const QString& error) {
        if (!copied)
            DiagnosticLogger::shared().log(QStringLiteral("BOARD_TRANSLATE_ASSETS_FAILED"), {{QStringLiteral("error"), error}});
        run->copyingFiles = false;
        // Filled only when the items were finished first; otherwise the last step finds the flag
        // already cleared. The exchange empties the member before the call, so it runs once. A
        // failed copy is logged and the run goes on.
        if (run->whenFilesCopied)
            std::exchange(run->whenFilesCopied, {})();
    });
    // The language's name is the copy's own: "Notes (Spanish)", numbered
    // only when the library already has that name.
    run->copy.name = m_boards->uniqueName(source->name + QStringLiteral(" (") + languageDisplayName(target) + QLatin1Char(')'));
    int total = 0;
    // Empty texts count as well, since they advance the progress like the others: three texts and
    // two images give 3.
    for (const BoardItem& item : source->items)
        total += item.type == BoardItemType::text;
    DiagnosticLogger::shared().log(QStringLiteral("BOARD_TRANSLATE_START"),
                                   {{QStringLiteral("board"), uuidText(source->id)},
                                    {QStringLiteral("target"), target},
                                    {QStringLiteral("text_items"), QString::number(total)}});
    m_progress = Progress{source->id, 0, total, target};
    Q_EMIT progressChanged();

    QPointer<BoardTranslator> self(this);
    auto step = std::make_shared<std::function<void()>>();
    // The step captures itself weakly; a strong pointer inside its own function would keep it from
    // ever being freed.
    std::weak_ptr<std::function<void()>> weakStep = step;
    *step = [self, run, weakStep] {
        if (!self)
            return;
        // Counts one text as handled and posts the next step. Going through the event loop keeps
        // steps from nesting when an answer comes at once, and the captured `s` holds the step
        // until it has run.
        auto advance = [self, run, weakStep] {
            if (self && self->m_progress) {
                self->m_progress->current += 1;
                Q_EMIT self->progressChanged();
            }
            if (auto s = weakStep.lock())
                QTimer::singleShot(0, self, [s] { (*s)(); });
        };
        // Items other than text are copied in passing; the first text ends the step. For image,
        // text, image, the first step copies the image and sends the text, and the second copies
        // the last image and goes on to the ending.
        while (run->index < run->source.items.size()) {
            const BoardItem item = run->source.items.at(run->index++);
            BoardItem copy;
            copy.id = QUuid::createUuid();
            copy.type = item.type;
            copy.label = item.label;
            if (item.type != BoardItemType::text) {
                copy.content = item.content;
                // The name stays as it was, because the whole folder is copied under the new
                // board's id.
                copy.assetFilename = item.assetFilename;
                copy.mimeType = item.mimeType;
                copy.fileSize = item.fileSize;
                run->copy.items.append(copy);
                continue;
            }
            // A text that cannot be sent is carried over unchanged and counts neither as sent nor
            // as failed.
            if (item.content.isEmpty() || !self->m_translator || !self->m_requests) {
                copy.content = item.content;
                run->copy.items.append(copy);
                advance();
                return;
            }
            const QString sourceLanguage = self->m_translator->detectLanguageWithFallback(item.content, run->target);
            // The size before appending is the copy's own position: after two items the slot is 2.
            // The original text goes in first, so a failed translation has nothing to undo.
            const int slot = int(run->copy.items.size());
            copy.content = item.content;
            run->copy.items.append(copy);
            run->sent += 1;
            self->m_requests->translate(item.content, sourceLanguage, run->target, nullptr,
                                        [run, slot, advance](const TranslationOutcome& outcome) {
                                            if (outcome.ok) {
                                                run->copy.items[slot].content = outcome.text;
                                            } else {
                                                run->failed += 1;
                                                // The first error is kept to explain the outcome
                                                // should all texts fail.
                                                if (!run->firstError)
                                                    run->firstError = outcome.error;
                                                DiagnosticLogger::shared().log(
                                                    QStringLiteral("BOARD_TRANSLATE_ITEM_FAILED"),
                                                    {{QStringLiteral("error"), outcome.error.description()}});
                                            }
                                            advance();
                                        });
            return;
        }
        // Every item handled: the run ends once the files are copied too.
        if (run->copyingFiles) {
            // Runs the step once more: the index is at the end, so the loop is skipped and control
            // arrives here with the flag cleared.
            run->whenFilesCopied = [weakStep] {
                if (auto s = weakStep.lock())
                    (*s)();
            };
            return;
        }
        // The switches are read again before the copy is kept.
        const StoreSettings& s = self->m_store->settings();
        // Both endings pass through here. The progress is cleared and signalled before the caller
        // hears the result.
        auto finish = [self, run, weakStep](const Outcome& result) {
            self->m_progress.reset();
            Q_EMIT self->progressChanged();
            // The run's step goes once it has returned.
            if (auto s = weakStep.lock())
                QTimer::singleShot(0, self, [self, s] { self->m_runs.removeAll(s); });
            run->done(result);
        };
        // No board: the files copied for it go too.
        auto abandon = [self, run, finish](const LogDetails& details, std::optional<QString> why) {
            DiagnosticLogger::shared().log(QStringLiteral("BOARD_TRANSLATE_ABORTED"), details);
            // Reached only after the file copying has ended, so nothing is still being written to
            // this folder.
            self->m_boards->deleteAssetDirectory(run->copy.id);
            finish(Outcome{std::nullopt, run->failed, why});
        };
        if (!s.aiFeaturesEnabled || !s.translateEnabled) {
            abandon({{QStringLiteral("reason"), QStringLiteral("ai_disabled_mid_translate")}}, std::nullopt);
            return;
        }
        // A board of images or empty texts sends nothing, and without the first test 0 == 0 would
        // count as total failure with no error to read. Of three texts sent, two failures still
        // keep the board; three drop it.
        if (run->sent > 0 && run->failed == run->sent) {
            abandon({{QStringLiteral("reason"), QStringLiteral("all_items_failed")},
                     {QStringLiteral("failed"), QString::number(run->failed)}},
                    whyNothingTranslated(*run->firstError, run->target));
            return;
        }
        run->copy.createdAt = run->copy.updatedAt = self->m_boards->clock().now();
        // The list is fetched anew, since it may have changed while the texts were out.
        // setBoards() does not save, hence persist() after it.
        QList<Board> boards = self->m_boards->boards();
        boards.prepend(run->copy);
        self->m_boards->setBoards(boards);
        self->m_boards->persist();
        DiagnosticLogger::shared().log(QStringLiteral("BOARD_TRANSLATE_DONE"),
                                       {{QStringLiteral("to"), run->copy.name},
                                        {QStringLiteral("items"), QString::number(run->copy.items.size())},
                                        {QStringLiteral("failed"), QString::number(run->failed)}});
        finish(Outcome{run->copy, run->failed, std::nullopt});
    };
    // The step function stays alive while the run does.
    m_runs.append(step);
    // The first step waits for the event loop too, so even a board without texts reports after
    // this call has returned.
    QTimer::singleShot(0, this, [weakStep] {
        if (auto s = weakStep.lock())
            (*s)();
    });
}

} // namespace quorvane
