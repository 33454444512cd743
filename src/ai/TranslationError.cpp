#include "ai/TranslationError.h"

namespace quorvane {

QString TranslationError::description() const
{
    switch (kind) {
    case Kind::underlying:
        return text;
    case Kind::notSetUp:
        return QStringLiteral("Translation needs Apertium or a local model. Set one up in Settings \u2192 AI.");
    case Kind::sessionTimedOut:
        return QStringLiteral("Translation took too long. Please try again.");
    case Kind::unsupportedPair: {
        // A missing-model failure by its kind: the engines look again for
        // newly installed pairs before a retry.
        QString s = QStringLiteral("Translation from ") + sourceName + QStringLiteral(" to ") + targetName
                    + QStringLiteral(" is not available");
        if (!package.isEmpty())
            s += QStringLiteral(": install the Debian package ") + package;
        return s + QLatin1Char('.');
    }
    // Neither is retried, whatever the server's reason says: the engines
    // have nothing more to look for, and no retry would make it answer.
    case Kind::modelNoAnswer:
        return QStringLiteral("The local model could not be reached")
               + (text.isEmpty() ? QString() : QStringLiteral(" (") + text + QLatin1Char(')')) + QLatin1Char('.');
    case Kind::modelNotReady:
        return QStringLiteral("The local model's server does not serve the model yet.");
    }
    return text;
}

} // namespace quorvane
