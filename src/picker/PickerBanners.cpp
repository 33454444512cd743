/*
 * Keeps the picker's stack of banners in step with the model. Each bannersChanged runs sync(),
 * which creates or deletes single banners through place(), starts or stops the one-second timer
 * and lays the stack out again. Button clicks go straight to the model. While the stack is set
 * away, changes are only noted, and one sync() makes up for them on return.
 */
#include "picker/PickerBanners.h"

#include "ui/GlassSeparator.h"
#include "ui/Theme.h"
#include "picker/PickerBanner.h"
#include "picker/PickerViewModel.h"

#include <QVBoxLayout>

namespace quorvane {

PickerBanners::PickerBanners(PickerViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &PickerBanners::tick);
    connect(&m_model, &PickerViewModel::bannersChanged, this, &PickerBanners::sync);
    sync();
}

QList<PickerBanner*> PickerBanners::shownBanners() const
{
    QList<PickerBanner*> out;
    // This order is the order on screen and for the keyboard, whichever banner was made first. An
    // empty slot is skipped.
    for (PickerBanner* banner : {m_privacy.data(), m_suggestion.data(), m_pause.data()})
        if (banner)
            out.append(banner);
    return out;
}

QList<QAbstractButton*> PickerBanners::keyboardButtons() const
{
    QList<QAbstractButton*> out;
    for (const PickerBanner* banner : shownBanners())
        out.append(banner->buttons());
    return out;
}

// Acts only when a banner has to come or go: one already up is kept as it is, and `make` runs only
// for an empty slot.
void PickerBanners::place(QPointer<PickerBanner>& slot, bool wanted, const std::function<PickerBanner*()>& make)
{
    if (wanted == bool(slot))
        return;
    // The hairline goes first, because the banner's property is the only way to reach it. Deleting
    // the banner empties the slot by itself, as a QPointer does.
    if (!wanted) {
        // The banner goes with its hairline, at once.
        delete slot->property("separator").value<QWidget*>();
        delete slot.data();
        return;
    }
    slot = make();
    auto* separator = new GlassSeparator(this);
    slot->setProperty("separator", QVariant::fromValue<QWidget*>(separator));
}

void PickerBanners::setAway(bool away)
{
    m_away = away;
    // Without a change in the meantime there is nothing to catch up on.
    if (!away && m_stale)
        sync();
}

void PickerBanners::sync()
{
    if (m_away) {
        m_stale = true;
        return;
    }
    m_stale = false;
    PickerViewModel* model = &m_model;
    place(m_privacy, m_model.showsPrivacyBanner(), [this, model] {
        auto* banner = new PickerBanner(QStringLiteral("lock.shield"), Theme::accent(),
                                        QStringLiteral("New: Privacy controls in Settings \u2192 Privacy"),
                                        QStringLiteral("Open"), true, this);
        connect(banner, &PickerBanner::actionClicked, model, &PickerViewModel::openPrivacySettings);
        connect(banner, &PickerBanner::dismissClicked, model, &PickerViewModel::dismissPrivacyBanner);
        return banner;
    });
    place(m_suggestion, m_model.showsSuggestionBanner(), [this, model] {
        auto* banner = new PickerBanner(
            QStringLiteral("text.quote"), Theme::accent(),
            QStringLiteral("Quorvane noticed some items you paste often \u2014 click the blue icon to save one as a "
                           "snippet."),
            QStringLiteral("Got it"), false, this);
        connect(banner, &PickerBanner::actionClicked, model, &PickerViewModel::acknowledgeSuggestionBanner);
        return banner;
    });
    const bool paused = m_model.showsPauseBanner();
    place(m_pause, paused, [this, model] {
        // Made without a text; the tick() at the end of sync() fills it in before the banner is
        // laid out.
        auto* banner = new PickerBanner(QStringLiteral("pause.circle.fill"), Theme::orange(), QString(),
                                        QStringLiteral("Resume"), false, this);
        connect(banner, &PickerBanner::actionClicked, model, &PickerViewModel::resumeCapture);
        return banner;
    });
    // The countdown ticks from the moment the banner comes up.
    if (paused && !m_tick.isActive())
        m_tick.start();
    else if (!paused)
        m_tick.stop();
    tick();
    relayout();
}

void PickerBanners::tick()
{
    if (m_pause)
        m_pause->setMessage(m_model.pauseBannerLabel());
}

void PickerBanners::relayout()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // takeAt() hands over the layout item, which must be deleted here; the widget it held lives on
    // and is added again below.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    for (PickerBanner* banner : shownBanners()) {
        layout->addWidget(banner);
        layout->addWidget(banner->property("separator").value<QWidget*>());
    }
    // With no banner up the whole widget hides, so it takes no room in the layout around it.
    setVisible(!shownBanners().isEmpty());
}

} // namespace quorvane
