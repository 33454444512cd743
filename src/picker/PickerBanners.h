#pragma once

#include "picker/PickerBanner.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quorvane {

class PickerBanner;
class PickerViewModel;

// The banners under the picker's header, in this order: the pointer to the
// privacy settings, the hint that some pasted texts could become snippets,
// and the notice while capture is paused. Each is followed by its own
// hairline; the area hides while no banner shows. The pause notice counts
// down once a second, and only while it is on screen.
class PickerBanners : public QWidget {
    Q_OBJECT
public:
    explicit PickerBanners(PickerViewModel& model, QWidget* parent = nullptr);

    PickerBanner* privacyBanner() const { return m_privacy; }
    PickerBanner* suggestionBanner() const { return m_suggestion; }
    PickerBanner* pauseBanner() const { return m_pause; }
    // Shown top to bottom.
    QList<PickerBanner*> shownBanners() const;
    // The buttons of the banners shown, top to bottom, as the keyboard moves
    // among them.
    QList<QAbstractButton*> keyboardButtons() const;
    bool isTicking() const { return m_tick.isActive(); }
    // While the picker is away, a change only marks the banners for the
    // next showing: whether a suggestion stands reads the whole history,
    // and a copy made meanwhile would have it read for nobody.
    void setAway(bool away);

private:
    void sync();
    void tick();
    void place(QPointer<PickerBanner>& slot, bool wanted, const std::function<PickerBanner*()>& make);
    void relayout();

    PickerViewModel& m_model;
    QPointer<PickerBanner> m_privacy;
    QPointer<PickerBanner> m_suggestion;
    QPointer<PickerBanner> m_pause;
    QTimer m_tick;
    bool m_away = false;
    bool m_stale = false;
};

} // namespace quorvane
