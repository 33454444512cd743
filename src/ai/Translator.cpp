/*
 * Works out what language a text is in and whether the engines can translate into a given target.
 * Detection takes the recogniser's guess if it is sure enough, and otherwise falls back to the
 * user's own language or English. The status check and the install hint both walk the list from
 * statusSources(), so they judge the same pairs in the same order. The recogniser and the engines
 * are borrowed: either may be null, and otherwise must outlive this object.
 */
#include "ai/Translator.h"

#include "ai/ApertiumPairs.h"
#include "ai/LanguageNames.h"
#include "ai/TranslationEngines.h"
#include "platform/LanguageRecognizer.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace quorvane {

namespace {

// Returns a reference to the pointer itself, so that shared() reads the slot setShared() writes.
// It is null until set, and replacing it deletes nothing.
Translator*& sharedInstance()
{
    static Translator* instance = nullptr;
    return instance;
}

} // namespace

Translator::Translator(const LanguageRecognizer* recognizer, TranslationEngines* engines,
                       std::function<QString()> systemLanguage)
    : m_recognizer(recognizer), m_engines(engines), m_systemLanguage(std::move(systemLanguage))
{
}

Translator* Translator::shared() { return sharedInstance(); }
void Translator::setShared(Translator* translator) { sharedInstance() = translator; }

bool Translator::isAvailable() const { return m_engines && m_engines->isAvailable(); }

QString Translator::statusLabel(const QString&) const
{
    if (isAvailable())
        return QStringLiteral("Translation is ready. Right-click any text item to translate.");
    // Apertium's problem is told before the model's, and either one only when no engine is
    // available.
    if (m_engines && !m_engines->apertiumProblem().isEmpty())
        return QStringLiteral("Translation is unavailable: ") + m_engines->apertiumProblem();
    // Set up, yet silent: not a model to set up.
    if (const std::optional<TranslationError> model = m_engines ? m_engines->modelProblem() : std::nullopt)
        return QStringLiteral("Translation is unavailable: ") + model->description();
    return QStringLiteral("Translation needs Apertium with a language pair (such as the apertium-eng-spa package) "
                          "or a local model.");
}

QString Translator::normalizedCode(const QString& code)
{
    // CLD2 keeps the old code for Hebrew and names Chinese without its script.
    if (code == QStringLiteral("iw"))
        return QStringLiteral("he");
    if (code == QStringLiteral("zh"))
        return QStringLiteral("zh-Hans");
    if (code == QStringLiteral("zh-Hant"))
        return QStringLiteral("zh-Hant");
    return code;
}

std::optional<QString> Translator::detectLanguage(const QString& text) const
{
    const QString trimmed = text.trimmed();
    // Counted after trimming, in UTF-16 units: "  hola  " counts as 4, below 6, and the recogniser
    // is not asked.
    if (trimmed.size() < minimumLength || !m_recognizer)
        return std::nullopt;
    const std::optional<LanguageHypothesis> best = m_recognizer->dominantLanguage(trimmed);
    // A probability of exactly 0.7 still passes.
    if (!best || best->probability < minimumProbability || best->code.isEmpty())
        return std::nullopt;
    return normalizedCode(best->code);
}

QString Translator::systemLanguage() const
{
    // An injected function decides alone: even when it returns an empty code, the locale is not
    // consulted.
    if (m_systemLanguage) {
        const QString code = m_systemLanguage();
        return code.isEmpty() ? QStringLiteral("en") : code;
    }
    const QLocale locale;
    // The C locale's name is "C", which would otherwise be passed on as a language code.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    // Keeps the part before the underscore: "pt_BR" gives "pt".
    const QString name = locale.name().section(QLatin1Char('_'), 0, 0);
    return name.isEmpty() ? QStringLiteral("en") : name;
}

QString Translator::detectLanguageWithFallback(const QString& text, const QString& target) const
{
    if (const std::optional<QString> code = detectLanguage(text))
        return *code;
    const QString system = systemLanguage();
    // With a Spanish system and target "es", the system language would pair Spanish with itself,
    // so English is assumed.
    if (languageBaseCode(target) == languageBaseCode(system))
        return QStringLiteral("en");
    return system;
}

// The user's language comes first, then English, leaving out the target itself and duplicates.
// System "de" with target "es" gives de, en; system "en" with target "es" gives en alone; system
// and target both "en" give an empty list.
QStringList Translator::statusSources(const QString& target) const
{
    QStringList sources;
    const QString system = systemLanguage();
    const QString targetBase = languageBaseCode(target);
    if (languageBaseCode(system) != targetBase)
        sources.append(system);
    bool hasEnglish = false;
    for (const QString& s : sources)
        hasEnglish = hasEnglish || languageBaseCode(s) == QStringLiteral("en");
    if (targetBase != QStringLiteral("en") && !hasEnglish)
        sources.append(QStringLiteral("en"));
    return sources;
}

void Translator::checkLanguageStatus(const QString& target, std::function<void(LanguageDownloadStatus)> done) const
{
    TranslationEngines* engines = m_engines;
    const QStringList sources = statusSources(target);
    // Captures copies and not `this`, so the answer does not depend on the Translator still
    // existing.
    auto answer = [engines, sources, target, done] {
        if (!engines || (!engines->isAvailable() && engines->apertiumListed() && sources.isEmpty())) {
            done(LanguageDownloadStatus::unknown);
            return;
        }
        // Into the user's own language from itself there is nothing to install.
        if (sources.isEmpty()) {
            done(engines->isAvailable() ? LanguageDownloadStatus::installed : LanguageDownloadStatus::unknown);
            return;
        }
        // The best state over the sources wins: an installed pair answers at once, and a supported
        // one is not undone by a later unsupported one.
        LanguageDownloadStatus result = LanguageDownloadStatus::unsupported;
        for (const QString& source : sources) {
            switch (engines->pairState(source, target)) {
            case TranslationEngines::PairState::installed:
                done(LanguageDownloadStatus::installed);
                return;
            case TranslationEngines::PairState::supported:
                result = LanguageDownloadStatus::supported;
                break;
            case TranslationEngines::PairState::unsupported:
                break;
            }
        }
        done(result);
    };
    // Even without engines the answer comes through the event loop, after this call has returned.
    if (!engines) {
        QTimer::singleShot(0, [done] { done(LanguageDownloadStatus::unknown); });
        return;
    }
    QPointer<TranslationEngines> guard(engines);
    // With the pairs already listed, a timer bound to the engines is enough: if they are destroyed
    // first, it does not fire and `done` is not called.
    if (engines->apertiumListed())
        QTimer::singleShot(0, engines, answer);
    else
        engines->refresh([guard, answer] {
            // The answer uses the raw engines pointer, so it is dropped if they are gone by the
            // time the refresh reports.
            if (guard)
                answer();
        });
}

std::optional<QString> Translator::installPackage(const QString& target) const
{
    // The first source with a known package wins, so one for the user's language is named before
    // one for English.
    for (const QString& source : statusSources(target))
        if (const std::optional<QString> package = ApertiumPairs::packageFor(source, target))
            return package;
    return std::nullopt;
}

} // namespace quorvane
