#pragma once

// Typing into a plain-text editor that holds a long text, as a user does:
// the time each key takes, its own handling and everything the editor's
// owner runs on the change.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <benchmark/benchmark.h>

#include <algorithm>

#include "LongTexts.h"

namespace quorvane::bench {

inline void typeKey(QWidget* target, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Types 40 letters then erases 10, in the middle of `editor`'s text, and
// reports per_key_ms and longest_key_ms, labelled with the text's size.
inline void timeKeystrokesInTheMiddle(benchmark::State& state, QPlainTextEdit* editor)
{
    QTextCursor middle(editor->document());
    middle.setPosition(editor->document()->characterCount() / 2);
    editor->setTextCursor(middle);
    QCoreApplication::processEvents();

    double longestMs = 0;
    double totalMs = 0;
    int keys = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        for (int i = 0; i < 50; ++i) {
            timer.start();
            if (i < 40)
                typeKey(editor, Qt::Key_A, QStringLiteral("a"));
            else
                typeKey(editor, Qt::Key_Backspace, QString());
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            longestMs = std::max(longestMs, ms);
            totalMs += ms;
            ++keys;
        }
    }
    state.counters["per_key_ms"] = totalMs / std::max(keys, 1);
    state.counters["longest_key_ms"] = longestMs;
    state.SetLabel(QStringLiteral("%1 KB").arg(state.range(0) / 1000).toStdString());
}

} // namespace quorvane::bench
