/*
 * Opens a window for picking a colour from an item's picture and turns each pick into a text
 * result. show() checks the picture before it changes anything on screen, then builds the window,
 * filters its events and gives it the keyboard. picked() inserts the hex value at once, but
 * confirms it and closes the window later by timers. Every close passes through eventFilter(),
 * which hands the keyboard back.
 */
#include "picker/actions/ColorPickerPanel.h"

#include "picker/actions/ActionResults.h"
#include "picker/actions/ColorPickerImageView.h"
#include "picker/actions/ColorSampler.h"
#include "picker/actions/ItemImageSource.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"
#include "ui/KeyboardOwner.h"

#include <QGuiApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace quorvane {

ColorPickerPanel::ColorPickerPanel(ActionResults& results, Services services, QObject* parent)
    : QObject(parent), m_results(results), m_services(std::move(services))
{
    // The keyboard service is required and is used without a check later; closePreview and
    // pickerWindow may be left empty.
    Q_ASSERT(m_services.keyboard);
}

ColorPickerPanel::~ColorPickerPanel() = default;

bool ColorPickerPanel::isPanelVisible() const { return m_panel && m_panel->isVisible(); }

void ColorPickerPanel::show(const ClipboardItem& item)
{
    const std::optional<ItemImageSource> source = ItemImageSource::of(item);
    // An item without a picture is ignored without a message; a picture that gives no sampler is
    // reported below.
    if (!source)
        return;
    const QImage image = source->load();
    const std::optional<ColorSampler> sampler = ColorSampler::make(image);
    if (!sampler) {
        Q_EMIT AppNotifications::shared().actionError(QStringLiteral("Couldn't read this image"));
        return;
    }

    // Done only once the picture has proved usable, so a failed attempt leaves the preview open.
    if (m_services.closePreview)
        m_services.closePreview();

    // Titled, closable and resizable, above the picker, and kept on screen
    // while another application is in front.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Closing destroys the window together with its view and layout, so no other cleanup is
    // needed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(windowTitle());
    window->setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ColorPickerImageView(image, *sampler, window);
    layout->addWidget(view);
    connect(view, &ColorPickerImageView::colorPicked, this,
            [this, view](const QString& hex) { picked(view, hex); });

    QRect frame(0, 0, panelWidth, panelHeight);
    // Centred on the picker's window when there is one, otherwise on the free area of the primary
    // screen.
    if (const QWindow* picker = pickerWindow()) {
        frame.moveCenter(picker->geometry().center());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        frame.moveCenter(screen->availableGeometry().center());
    }
    window->setGeometry(frame);
    // Installed before the window is shown and takes the keyboard, so that no Escape or close can
    // slip past the filter.
    window->installEventFilter(this);
    window->show();
    m_services.keyboard->take(window);
    // Opening another window does not close an earlier one; this only remembers the newest.
    m_panel = window;
}

QWindow* ColorPickerPanel::pickerWindow() const
{
    return m_services.pickerWindow ? m_services.pickerWindow() : nullptr;
}

bool ColorPickerPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Escape closes it, as its close button does.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // close() sends a Close event that comes back through this filter, so Escape releases the
        // keyboard by the branch below.
        static_cast<QWidget*>(watched)->close();
        return true;
    }
    // Its keyboard goes back before the window hides, whichever way it
    // closes: keys typed meanwhile reach what had it before, never a
    // window the manager falls back on.
    if (event->type() == QEvent::Close && watched->isWidgetType())
        m_services.keyboard->release(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

void ColorPickerPanel::picked(ColorPickerImageView* view, const QString& hex)
{
    // Inserted without confirmation, which the first timer sends after confirmDelayMs. Each click
    // makes its own item and starts its own timers.
    const ClipboardItem item = m_results.insertTextResultUnconfirmed(hex);
    DiagnosticLogger::shared().log(QStringLiteral("COLOR_PICKED"));
    view->showCopied(hex);

    const QUuid id = item.id;
    // Read at the click and carried by value, so a later change of the timings does not affect a
    // pick already under way.
    const int closeDelay = m_timings.closeDelayMs;
    // The delays add up: the window closes confirmDelayMs plus closeDelayMs after the click. Both
    // timers are bound to this object and do not fire once it is gone.
    QTimer::singleShot(m_timings.confirmDelayMs, this, [this, id, closeDelay] {
        Q_EMIT AppNotifications::shared().actionConfirmed(id);
        // The window opened last closes, whichever was clicked.
        QTimer::singleShot(closeDelay, this, [this] {
            if (m_panel)
                m_panel->close();
            m_panel = nullptr;
        });
    });
}

QWidget* ColorPickerPanel::panel() const
{
    return m_panel;
}

} // namespace quorvane
