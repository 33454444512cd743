/*
 * Builds the card from top to bottom in the constructor and leaves all outside work to the
 * callbacks in its copy of the services, which the buttons call when clicked. Colours are handed
 * over as pointers to Theme functions, not as fixed values.
 */
#include "settings/AboutTab.h"

#include "settings/SettingsControls.h"
#include "ui/GlassSeparator.h"
#include "ui/LogomarkView.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

QString AboutTab::versionText(const QString& version)
{
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("?") : version);
}

QUrl AboutTab::webPage() { return QUrl(QStringLiteral("https://quorvane.app")); }

// The version label is made without a parent; it gets one when the layout holding it joins the
// card's layout.
AboutTab::AboutTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_version(new ThemedLabel(versionText(services.version), Theme::Typography::caption(), &Theme::metadataText))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SettingsCard(16, this);
    outer->addWidget(card);
    QVBoxLayout* layout = card->contentLayout();
    layout->setContentsMargins(16, 36, 16, 36);
    // Centres the text inside the label and returns the label, so that a new one can be wrapped
    // right where it is added.
    const auto centred = [](ThemedLabel* label) {
        label->setAlignment(Qt::AlignHCenter);
        return label;
    };

    layout->addWidget(new LogomarkView(64, card), 0, Qt::AlignHCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(centred(new ThemedLabel(QStringLiteral("Quorvane"), Theme::font(24, QFont::Bold), &Theme::primaryText)));
    QFont tagline = Theme::font(13, QFont::Medium);
    tagline.setItalic(true);
    names->addWidget(centred(new ThemedLabel(QStringLiteral("Your Clipboard, Evolved."), tagline, &Theme::subtleText)));
    // Two pixels on top of the layout's spacing of 4 set the version 6 pixels below the tagline.
    m_version->setContentsMargins(0, 2, 0, 0);
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(centred(m_version));
    layout->addLayout(names);
    layout->addWidget(new GlassSeparator);
    layout->addWidget(centred(makeDescription(QStringLiteral("A lightweight clipboard manager for Linux."))));
    layout->addWidget(new GlassSeparator);

    PillButton::Look look;
    look.symbolSize = 11;
    look.font = Theme::font(12, QFont::Medium);
    look.color = &Theme::primaryText;
    look.horizontalPadding = 16;
    look.verticalPadding = 8;
    look.spacing = 6;
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // This stretch and its twin after the last button share the spare width, which keeps the row
    // centred with one button or two.
    buttons->addStretch(1);
    // The guide is offered once it exists.
    if (m_services.showQuickGuide) {
        // Made only when the callback is there; otherwise the member stays null, so users of
        // quickGuideButton() must expect null.
        m_quickGuide = new PillButton(QStringLiteral("sparkles"), QStringLiteral("How to Use Quorvane"), look, card);
        buttons->addWidget(m_quickGuide);
        connect(m_quickGuide, &QAbstractButton::clicked, this, [this] { m_services.showQuickGuide(); });
    }
    m_rerunSetup = new PillButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Re-run Setup"), look, card);
    m_rerunSetup->setAccessibleDescription(QStringLiteral("Restarts Quorvane into its first-run setup"));
    buttons->addWidget(m_rerunSetup);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // This button is there with or without its callback, so the callback is tested at the click,
    // and without one the click does nothing.
    connect(m_rerunSetup, &QAbstractButton::clicked, this, [this] {
        if (m_services.rerunSetup)
            m_services.rerunSetup();
    });
    layout->addWidget(new GlassSeparator);

    PillButton::Look linkLook;
    linkLook.symbolSize = 11;
    linkLook.font = Theme::font(12, QFont::Medium);
    linkLook.color = &Theme::accent;
    linkLook.style = PillButton::Style::plain;
    linkLook.horizontalPadding = 4;
    linkLook.verticalPadding = 2;
    linkLook.spacing = 6;
    // The face shows just the host; the tooltip carries the full address with its scheme.
    m_webPage = new PillButton(QStringLiteral("globe"), webPage().host(), linkLook, card);
    m_webPage->setToolTip(webPage().toString());
    layout->addWidget(m_webPage, 0, Qt::AlignHCenter);
    connect(m_webPage, &QAbstractButton::clicked, this, [this] {
        if (webPage().isValid() && m_services.openUrl)
            m_services.openUrl(webPage());
    });
}

} // namespace quorvane
