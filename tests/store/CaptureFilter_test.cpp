#include "platform/Pasteboard.h"
#include "store/CaptureFilter.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(CaptureFilterTest, AnyMarkerTypeFlagsTheCopy)
{
    for (const QString& marker : CaptureFilter::privacyMarkerTypes()) {
        PasteboardContents c;
        c.types = {QStringLiteral("text/plain"), marker};
        EXPECT_TRUE(CaptureFilter::hasPrivacyMarker(c)) << marker.toStdString();
    }
    PasteboardContents plain;
    plain.types = {QStringLiteral("text/plain"), QStringLiteral("text/html")};
    EXPECT_FALSE(CaptureFilter::hasPrivacyMarker(plain));
    EXPECT_FALSE(CaptureFilter::hasPrivacyMarker(PasteboardContents{}));
}

TEST(CaptureFilterTest, ExclusionReasons)
{
    struct Case {
        QStringList names; // as FrontApp::names gives them
        bool presetOn;
        QStringList custom;
        std::optional<QString> reason;
    };
    const QString preset = QStringLiteral("KeePassXC");
    // A window of Mousepad: WM_CLASS, its application id, its program, and
    // the names of the desktop file these lead to.
    const QStringList mousepad{QStringLiteral("Mousepad"), QStringLiteral("mousepad"),
                               QStringLiteral("org.xfce.mousepad")};
    const QList<Case> cases{
        {{}, true, {}, std::nullopt},
        {{QString()}, true, {QString()}, std::nullopt},
        {{preset}, true, {}, QStringLiteral("preset_password_manager")},
        {{preset}, false, {}, std::nullopt},
        {{preset}, false, {preset}, QStringLiteral("custom_excluded")},
        {{preset}, true, {preset}, QStringLiteral("preset_password_manager")},
        {{QStringLiteral("keepassxc-other")}, true, {}, std::nullopt},
        {{QStringLiteral("keepassxc")}, true, {}, QStringLiteral("preset_password_manager")},
        {{QStringLiteral("KEEPASSXC")}, true, {}, std::nullopt}, // presets compare exactly
        // Any of the names counts, for the presets too: a program without a
        // window is known by its process alone.
        {{QStringLiteral("Keepassxc-bin"), QStringLiteral("keepassxc")}, true, {}, QStringLiteral("preset_password_manager")},
        // A custom entry is a desktop file's name or StartupWMClass, which
        // the windows may spell in another case.
        {{QStringLiteral("Gimp")}, true, {QStringLiteral("gimp")}, QStringLiteral("custom_excluded")},
        {{QStringLiteral("Gimp")}, true, {QStringLiteral("Gimp")}, QStringLiteral("custom_excluded")},
        {mousepad, true, {QStringLiteral("org.xfce.mousepad")}, QStringLiteral("custom_excluded")},
        {mousepad, true, {QStringLiteral("ORG.XFCE.MOUSEPAD")}, QStringLiteral("custom_excluded")},
        {mousepad, true, {QStringLiteral("org.xfce.mousepad-settings")}, std::nullopt},
        {mousepad, true, {QStringLiteral("xfce")}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureFilter::excludedAppReason(c.names, c.presetOn, c.custom), c.reason)
            << c.names.join(QLatin1Char(',')).toStdString() << " / " << c.custom.join(QLatin1Char(',')).toStdString();
}
