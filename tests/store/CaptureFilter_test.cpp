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
        std::optional<QString> id;
        bool presetOn;
        QStringList custom;
        std::optional<QString> reason;
    };
    const QString preset = QStringLiteral("KeePassXC");
    const QList<Case> cases{
        {std::nullopt, true, {}, std::nullopt},
        {QString(), true, {QString()}, std::nullopt},
        {preset, true, {}, QStringLiteral("preset_password_manager")},
        {preset, false, {}, std::nullopt},
        {preset, false, {preset}, QStringLiteral("custom_excluded")},
        {preset, true, {preset}, QStringLiteral("preset_password_manager")},
        {QStringLiteral("keepassxc-other"), true, {}, std::nullopt},
        // A desktop file's name stands for its window class whatever the case.
        {QStringLiteral("Gimp"), true, {QStringLiteral("gimp")}, QStringLiteral("custom_excluded")},
        {QStringLiteral("keepassxc"), true, {}, QStringLiteral("preset_password_manager")},
        {QStringLiteral("KEEPASSXC"), true, {}, std::nullopt}, // presets compare exactly
        {QStringLiteral("Gimp"), true, {QStringLiteral("Gimp")}, QStringLiteral("custom_excluded")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureFilter::excludedAppReason(c.id, c.presetOn, c.custom), c.reason)
            << c.id.value_or(QStringLiteral("<none>")).toStdString();
}
