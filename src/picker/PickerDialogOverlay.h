#pragma once

#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace quorvane {

class PickerViewModel;

// Lies over the whole picker and shows the inline editor that the view model
// has open, built afresh for every opening so that it starts from the
// model's values and never from a draft abandoned earlier. An editor grows
// from 96 % as it fades in and fades out as it goes; the overlay is hidden,
// and lets every click through, while no editor is up.
class PickerDialogOverlay : public QWidget {
    Q_OBJECT
public:
    struct Timings {
        int fadeInMs = 120;
        int fadeOutMs = 100;
    };

    explicit PickerDialogOverlay(PickerViewModel& model, QWidget* parent = nullptr);

    void setTimings(const Timings& timings) { m_timings = timings; }
    // The editor on screen, null when none.
    QWidget* dialog() const { return m_dialog; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void present(QWidget* dialog);
    void dismissShown();

    PickerViewModel& m_model;
    Timings m_timings;
    QPointer<QWidget> m_dialog;
    int m_shownToken = -1;
};

} // namespace quorvane
