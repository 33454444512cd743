#pragma once

#include "store/ClipboardItem.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace quorvane {

class ActionResults;
class ColorPickerImageView;
class KeyboardOwner;

// The colour picker: a small window over the picker that shows an image
// item; a click on the picture copies the colour under the pointer as a
// new "#RRGGBB" text item, and the window closes a moment later. A window
// that closes while the picker stays on screen gives the picker the
// keyboard back, which the window manager would otherwise hand to whichever
// program had it last.
class ColorPickerPanel : public QObject {
    Q_OBJECT
public:
    struct Timings {
        int confirmDelayMs = 1000; // from the pick to the picker's highlight
        int closeDelayMs = 100;    // from the highlight to the window closing
    };
    struct Services {
        // Closes the item preview, which would stand in the way.
        std::function<void()> closePreview;
        // The picker's window while it is on screen and not on its way out.
        std::function<QWindow*()> pickerWindow;
        // Takes the keyboard for the window and gives it back to what had
        // it when the window closes (required).
        KeyboardOwner* keyboard = nullptr;
    };

    ColorPickerPanel(ActionResults& results, Services services, QObject* parent = nullptr);
    ~ColorPickerPanel() override;

    void setTimings(const Timings& timings) { m_timings = timings; }

    static QString windowTitle() { return QStringLiteral("Pick a Color \u2014 Click anywhere on the image"); }
    static constexpr int panelWidth = 600;
    static constexpr int panelHeight = 500;

    // Opens a window for the item's picture (its own, or its picture file).
    // An item without either opens nothing; a picture that has no pixels to
    // point at is refused with "Couldn't read this image".
    void show(const ClipboardItem& item);

    // The window opened last; null before the first and after a pick
    // closed it. An earlier window still open stays open.
    QWidget* panel() const;
    bool isPanelVisible() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void picked(ColorPickerImageView* view, const QString& hex);
    QWindow* pickerWindow() const;

    ActionResults& m_results;
    Services m_services;
    Timings m_timings;
    QPointer<QWidget> m_panel;
};

} // namespace quorvane
