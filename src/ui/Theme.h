#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>

namespace quorvane {

// Which colours the windows wear: the desktop's choice, or one fixed.
enum class Appearance { system, light, dark };
QString rawValue(Appearance appearance); // "system", "light", "dark"

// The colours that follow the appearance, one set for light and one for
// dark. One colour type serves widgets, painted views and rich text alike.
struct ThemeColors {
    QColor windowBackground;
    QColor surfaceElevated;
    QColor glassActionContainer;
    QColor codeBlockBackground;
    QColor glassCardFill;
    QColor glassSidebarFill;
    QColor glassInputFill;
    QColor glassBadgeFill;
    QColor glassSeparator;
    QColor glassRowHover;
    QColor glassRowSelected;
    QColor subtleText;
    QColor primaryText;
    QColor metadataText;
    QColor disabled;
    QColor inlineCodeText;
    QColor inlineCodeBackground;
    QColor codeBaseText;
    QColor codeCommentText;
    QColor codeAccent;
    QColor mergedBadgeBackground;
    QColor cardBorder;

    static const ThemeColors& light();
    static const ThemeColors& dark();
};

// The shared colours and type sizes of every window, answering for the
// appearance in use. Qt 6.4 has no colour-scheme API, so the appearance is
// ours to decide: "system" follows the desktop palette (dark when its window
// colour is dark), "light" and "dark" give every window a palette built from
// these tokens. Main thread only.
class Theme : public QObject {
    Q_OBJECT
public:
    static Theme& shared();

    // Sets the appearance and re-colours every open window.
    static void apply(Appearance mode);
    static Appearance appearance();
    static bool isDark();

    static bool paletteIsDark(const QPalette& palette);
    // The application palette for one appearance, built from the tokens.
    static QPalette palette(bool dark);

    static const ThemeColors& colors() { return isDark() ? ThemeColors::dark() : ThemeColors::light(); }

    // The same in every appearance.
    static QColor accent() { return QColor(0x0E, 0x7A, 0xFE); }
    static QColor danger() { return QColor(0xEB, 0x57, 0x57); }
    static QColor success() { return QColor(0x4C, 0xB7, 0x82); }
    static QColor warning() { return QColor(0xF2, 0xC9, 0x4C); }
    static QColor orange() { return QColor(0xF2, 0x99, 0x4A); }
    static QColor mergedAccent() { return orange(); }

    // Following the appearance.
    static QColor windowBackground() { return colors().windowBackground; }
    // A token "at 40 %": the colour with its own alpha scaled by `opacity`.
    static QColor withOpacity(QColor color, qreal opacity)
    {
        color.setAlphaF(color.alphaF() * opacity);
        return color;
    }
    static QColor surfaceElevated() { return colors().surfaceElevated; }
    static QColor glassActionContainer() { return colors().glassActionContainer; }
    static QColor codeBlockBackground() { return colors().codeBlockBackground; }
    static QColor glassCardFill() { return colors().glassCardFill; }
    static QColor glassSidebarFill() { return colors().glassSidebarFill; }
    static QColor glassInputFill() { return colors().glassInputFill; }
    static QColor glassBadgeFill() { return colors().glassBadgeFill; }
    static QColor glassSeparator() { return colors().glassSeparator; }
    static QColor glassRowHover() { return colors().glassRowHover; }
    static QColor glassRowSelected() { return colors().glassRowSelected; }
    static QColor subtleText() { return colors().subtleText; }
    static QColor primaryText() { return colors().primaryText; }
    static QColor metadataText() { return colors().metadataText; }
    static QColor disabled() { return colors().disabled; }
    static QColor inlineCodeText() { return colors().inlineCodeText; }
    static QColor inlineCodeBackground() { return colors().inlineCodeBackground; }
    static QColor codeBaseText() { return colors().codeBaseText; }
    static QColor codeCommentText() { return colors().codeCommentText; }
    static QColor codeAccent() { return colors().codeAccent; }
    static QColor mergedBadgeBackground() { return colors().mergedBadgeBackground; }
    static QColor cardBorder() { return colors().cardBorder; }

    // Every design size (text, monospaced text and symbols alike) is in
    // logical pixels: one unit, so that a 12 of code is never larger than
    // a 13 of body text.

    // The application's font family at fixed design sizes.
    struct Typography {
        static QFont header();              // 14 px semibold
        static QFont body();                // 13 px
        static QFont caption();             // 11 px
        static QFont metadata();            // 10 px
        static QFont badge();               // 11 px semibold
        static QFont settingsLabel();       // 12 px
        static QFont settingsDescription(); // 11.5 px
    };
    // The application font at a design size and weight, for sizes the
    // tokens do not name.
    static QFont font(qreal designSize, QFont::Weight weight = QFont::Normal);
    // The system's monospaced font at a design size.
    static QFont monospace(qreal designSize, QFont::Weight weight = QFont::Normal);

Q_SIGNALS:
    // The effective appearance turned light or dark.
    void appearanceChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme();
    void setDark(bool dark);

    Appearance m_mode = Appearance::system;
    bool m_dark = false;
};

} // namespace quorvane
