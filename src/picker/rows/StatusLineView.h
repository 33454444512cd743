#pragma once

#include "picker/rows/StatusLines.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

namespace quorvane {

class AccentTextButton;
class StyledTextLabel;

// Shows a translation or transform status under a row's preview: a spinner
// and a label with its clock while the operation waits or runs, refreshed
// every second from its source; a red box with the message when it failed,
// for translations with a button to the translation settings. Hidden, and
// without a timer, while there is nothing to show.
class StatusLineView : public QWidget {
    Q_OBJECT
public:
    using Source = std::function<StatusLine()>;
    static constexpr int tickMs = 1000;

    explicit StatusLineView(Source source, QWidget* parent = nullptr);

    // Reads the source again and shows what it says.
    void refresh();
    const StatusLine& line() const { return m_line; }
    bool isTicking() const;
    QString shownText() const;

Q_SIGNALS:
    void openTranslationSettingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    Source m_source;
    StatusLine m_line;
    QTimer* m_tick;
    QWidget* m_content = nullptr;
    QLabel* m_inFlightLabel = nullptr;
    StyledTextLabel* m_message = nullptr;
};

} // namespace quorvane
