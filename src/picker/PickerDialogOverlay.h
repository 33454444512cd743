#pragma once

#include "picker/PickerDialogLayers.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QPropertyAnimation;

namespace quorvane {

class PickerViewModel;

// Lies over the whole picker and shows the inline layers that the view
// model has up, in a fixed order from back to front: the save-as-snippet
// editor, the snippet editor, the label editor, the content editor and the
// clear-all confirmation. Several may be up at once, each closing on its
// own. An editor is built afresh for every opening, so that it starts from
// the model's values and never from a draft abandoned earlier.
//
// A layer grows from 96 % as it fades in and fades out as it goes; the
// overlay is hidden, and lets every click through, while no layer is up.
// While one is, what lies beneath it (the picker, the layers before it) is
// out of a screen reader's reach: off the screen, and pressed by none.
class PickerDialogOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Layer { saveSnippet, snippet, label, content, clearAllConfirmation };

    struct Timings {
        int fadeInMs = 120;
        int fadeOutMs = 100;
    };

    explicit PickerDialogOverlay(PickerViewModel& model, QWidget* parent = nullptr);

    void setTimings(const Timings& timings) { m_timings = timings; }
    // The layer on screen, null when it is not up (or only leaving).
    QWidget* layer(Layer layer) const { return m_layers[index(layer)].widget; }
    // The frontmost layer on screen, null when none.
    QWidget* dialog() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shown {
        QPointer<QWidget> widget;
        int identity = -1;
    };
    static int index(Layer layer) { return static_cast<int>(layer); }

    void sync();
    // The identity under which `layer` is wanted now; none when it is not.
    std::optional<int> wantedIdentity(Layer layer) const;
    QWidget* build(Layer layer);
    void present(Layer layer, QWidget* widget, int identity);
    void dismiss(Layer layer);
    void restack();
    void updateInput();

    PickerViewModel& m_model;
    Timings m_timings;
    std::array<Shown, 5> m_layers;
    int m_leaving = 0; // layers still fading out
};

} // namespace quorvane
