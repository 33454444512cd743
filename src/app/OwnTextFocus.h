#pragma once

#include <QObject>

#include <QPointer>

#include <atomic>

class QWidget;

namespace quorvane {

// Whether one of our own text fields has the keyboard focus.
//
// The keyboard thread asks this for every key it routes and must not wait
// for the main thread to answer, so the answer is kept in a flag that the
// main thread updates whenever the focus moves.
class OwnTextFocus : public QObject {
    Q_OBJECT
public:
    explicit OwnTextFocus(QObject* parent = nullptr);

    // Any thread.
    bool hasFocus() const { return m_hasFocus.load(std::memory_order_acquire); }

    // Main thread: the field of ours that last had the focus and takes a
    // paste, though its window may have lost the keyboard since.
    static QWidget* lastField();
    // An enabled, editable widget with a paste() slot (QLineEdit, QTextEdit,
    // QPlainTextEdit and their kin).
    static bool acceptsPaste(const QWidget* widget);

private:
    void update(QWidget* focused);

    std::atomic<bool> m_hasFocus{false};
};

} // namespace quorvane
