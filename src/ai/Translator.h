#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

class LanguageRecognizer;
class TranslationEngines;

// Language detection and what translation can do on this computer.
class Translator {
public:
    enum class LanguageDownloadStatus { unknown, installed, supported, unsupported, checking, downloading };

    // `systemLanguage` gives the user's own language code ("en" when the
    // locale names none); tests inject it.
    Translator(const LanguageRecognizer* recognizer, TranslationEngines* engines,
               std::function<QString()> systemLanguage = {});

    static Translator* shared();
    static void setShared(Translator* translator);

    bool isAvailable() const;
    QString statusLabel(const QString& target = {}) const;

    // The text's language, when it is at least 6 characters long and the
    // recogniser is at least 70% sure; none otherwise.
    std::optional<QString> detectLanguage(const QString& text) const;
    // The detected language, else the user's own, else English when the
    // user translates into their own language.
    QString detectLanguageWithFallback(const QString& text, const QString& target) const;
    // Whether the engines can translate into `target` from the user's
    // language or English. Answers on the main thread.
    void checkLanguageStatus(const QString& target, std::function<void(LanguageDownloadStatus)> done) const;
    // The sources asked about for a target, in order.
    QStringList statusSources(const QString& target) const;
    // What the install hint names for a target (a Debian package), if anything.
    std::optional<QString> installPackage(const QString& target) const;

    QString systemLanguage() const;
    // The recogniser's codes that differ from the language codes the rest
    // of the program uses.
    static QString normalizedCode(const QString& recognizerCode);

    static constexpr double minimumProbability = 0.7;
    static constexpr int minimumLength = 6;

private:
    const LanguageRecognizer* m_recognizer;
    TranslationEngines* m_engines;
    std::function<QString()> m_systemLanguage;
};

} // namespace quorvane
