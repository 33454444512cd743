/*
 * Builds a light and a dark set of colours, makes the application palette from them and keeps
 * track of which set is in use. A fixed appearance sets the dark flag and then the palette; the
 * system mode goes the other way and reads the flag from the desktop's palette, again each time
 * the event filter sees that palette change. Fonts are made on request, from design pixels turned
 * into points. The one Theme is made at the first call of shared() and installs itself on the
 * application object, which must exist by then.
 */
#include "ui/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QEvent>

namespace quorvane {

namespace {

QColor rgb(int r, int g, int b, qreal alpha = 1.0)
{
    QColor c(r, g, b);
    c.setAlphaF(alpha);
    return c;
}

// One level from 0 to 1 for all three channels: 0.17 comes to about 43 of 255.
QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level);
}

ThemeColors makeColors(bool dark)
{
    // The colours named here each feed more than one token, so changing `elevated`, for example,
    // moves both surfaceElevated and glassActionContainer.
    const QColor elevated = dark ? rgb(42, 42, 42) : rgb(233, 233, 235);
    const QColor input = dark ? rgb(51, 51, 51) : rgb(233, 233, 235);
    const QColor separator = dark ? rgb(59, 59, 61) : rgb(209, 209, 211);
    const QColor metadata = rgb(142, 142, 147);
    // The same colour as Theme::accent() (0x0E, 0x7A, 0xFE), and its numbers stand once more in
    // inlineCodeBackground: a change has to be made in all three places.
    const QColor accent(14, 122, 254);

    ThemeColors c;
    c.windowBackground = dark ? rgb(30, 30, 30) : grey(1.0);
    c.surfaceElevated = elevated;
    c.glassActionContainer = elevated;
    c.codeBlockBackground = dark ? rgb(30, 30, 30) : rgb(233, 233, 235);
    c.glassCardFill = dark ? rgb(42, 42, 42) : grey(1.0);
    c.glassSidebarFill = dark ? rgb(37, 37, 37) : rgb(245, 245, 247);
    c.glassInputFill = input;
    c.glassBadgeFill = input;
    c.glassSeparator = separator;
    c.glassRowHover = dark ? rgb(59, 59, 61) : rgb(233, 233, 235);
    c.glassRowSelected = dark ? rgb(59, 59, 61) : rgb(221, 221, 224);
    c.subtleText = dark ? rgb(178, 178, 178) : rgb(110, 110, 115);
    c.primaryText = dark ? grey(1.0) : rgb(26, 26, 26);
    c.metadataText = metadata;
    c.disabled = metadata;
    c.inlineCodeText = accent;
    c.inlineCodeBackground = rgb(14, 122, 254, dark ? 0.15 : 0.10);
    c.codeBaseText = grey(dark ? 0.88 : 0.17);
    c.codeCommentText = grey(dark ? 0.38 : 0.62);
    c.codeAccent = dark ? accent : rgb(10, 95, 204);
    c.mergedBadgeBackground = dark ? rgb(59, 48, 32) : rgb(255, 245, 235);
    c.cardBorder = separator;
    return c;
}

// The design sizes are logical pixels (one design point per pixel at
// standard density), so they are turned into points for the screen's DPI;
// taken as points, 13 would render about a third larger than designed.
qreal designPixelsToPoints(qreal size)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, or with one that reports no density, 96 dpi is assumed; there 13 design
    // pixels become 13 * 72 / 96 = 9.75 points.
    const qreal dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    return size * 72.0 / dpi;
}

QFont sized(QFont font, qreal designSize, QFont::Weight weight)
{
    // The fraction is kept: at 96 dpi 11 and 11.5 design pixels are 8.25 and 8.625 points.
    font.setPointSizeF(designPixelsToPoints(designSize));
    font.setWeight(weight);
    return font;
}

QFont typeface(qreal designSize, QFont::Weight weight)
{
    // The application font is read on each call, so a later change of it reaches fonts made
    // afterwards, not those already handed out.
    return sized(QApplication::font(), designSize, weight);
}

} // namespace

const ThemeColors& ThemeColors::light()
{
    // Built at the first call and kept, so the reference handed out stays valid when the
    // appearance changes.
    static const ThemeColors colors = makeColors(false);
    return colors;
}

const ThemeColors& ThemeColors::dark()
{
    static const ThemeColors colors = makeColors(true);
    return colors;
}

Theme::Theme()
{
    // Written straight to the field: nothing can be connected to a theme still being built, so a
    // signal would reach no one.
    m_dark = paletteIsDark(QApplication::palette());
    // In the system mode the desktop may change its palette while we run.
    qApp->installEventFilter(this);
}

QString rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::light:
        return QStringLiteral("light");
    case Appearance::dark:
        return QStringLiteral("dark");
    case Appearance::system:
        break;
    }
    // Reached for `system`, and also for a value outside the enum.
    return QStringLiteral("system");
}

Theme& Theme::shared()
{
    static Theme* theme = new Theme; // lives as long as the application
    return *theme;
}

void Theme::apply(Appearance mode)
{
    Theme& theme = shared();
    // Stored before the palette is touched, because the event filter goes by the mode when the
    // palette change arrives.
    theme.m_mode = mode;
    if (mode == Appearance::system) {
        // An empty palette resolves against the desktop's, and keeps
        // following it when the desktop theme changes.
        QApplication::setPalette(QPalette());
        // Judged only after the reset, when the desktop's palette is back in force. If the event
        // filter has already noted the change, setDark finds nothing new and does not signal
        // twice.
        theme.setDark(paletteIsDark(QApplication::palette()));
        return;
    }
    const bool dark = mode == Appearance::dark;
    // Tokens first: widgets repaint on the palette change and read them.
    theme.setDark(dark);
    QApplication::setPalette(palette(dark));
}

Appearance Theme::appearance()
{
    return shared().m_mode;
}

bool Theme::isDark()
{
    return shared().m_dark;
}

void Theme::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    // Set before the signal, so that a slot asking for colors() already gets the new set.
    m_dark = dark;
    Q_EMIT appearanceChanged(dark);
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of other objects too, hence the check of
    // `watched`. In a fixed mode the palette is our own and apply has set the flag already.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange
        && m_mode == Appearance::system)
        setDark(paletteIsDark(QApplication::palette()));
    return QObject::eventFilter(watched, event);
}

bool Theme::paletteIsDark(const QPalette& palette)
{
    // The dark set's window colour (30, 30, 30) has a lightness of about 0.12 and the light set's
    // white has 1, so our own palettes are judged as what they were built for.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

QPalette Theme::palette(bool dark)
{
    // Chosen by the argument and not by colors(), so either palette can be built whatever
    // appearance is in use.
    const ThemeColors& c = dark ? ThemeColors::dark() : ThemeColors::light();
    const QColor onAccent(Qt::white);

    QPalette p;
    p.setColor(QPalette::Window, c.windowBackground);
    p.setColor(QPalette::WindowText, c.primaryText);
    p.setColor(QPalette::Base, c.glassCardFill);
    p.setColor(QPalette::AlternateBase, c.glassSidebarFill);
    p.setColor(QPalette::Text, c.primaryText);
    p.setColor(QPalette::PlaceholderText, c.subtleText);
    p.setColor(QPalette::Button, c.surfaceElevated);
    p.setColor(QPalette::ButtonText, c.primaryText);
    p.setColor(QPalette::BrightText, onAccent);
    p.setColor(QPalette::ToolTipBase, c.surfaceElevated);
    p.setColor(QPalette::ToolTipText, c.primaryText);
    p.setColor(QPalette::Highlight, accent());
    p.setColor(QPalette::HighlightedText, onAccent);
    p.setColor(QPalette::Link, accent());
    p.setColor(QPalette::LinkVisited, c.codeAccent);
    // The bevel roles of the styles: hairlines in the separator colour.
    p.setColor(QPalette::Light, c.surfaceElevated);
    p.setColor(QPalette::Midlight, c.glassRowSelected);
    p.setColor(QPalette::Mid, c.glassSeparator);
    p.setColor(QPalette::Dark, c.glassSeparator);
    // On light, darker(150) divides the brightness by 1.5: the separator's strongest channel falls
    // from 211 to about 141.
    p.setColor(QPalette::Shadow, dark ? QColor(0, 0, 0) : c.glassSeparator.darker(150));

    // The calls above set a role for every colour group at once, so the disabled colours must come
    // after them or be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.glassRowSelected);
    return p;
}

QFont Theme::font(qreal designSize, QFont::Weight weight)
{
    return typeface(designSize, weight);
}

QFont Theme::monospace(qreal designSize, QFont::Weight weight)
{
    // Starts from the system's fixed-width font but shares the size conversion, so 12 here and 12
    // of the application font get the same point size.
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), designSize, weight);
}

QFont Theme::Typography::header() { return typeface(14, QFont::DemiBold); }
QFont Theme::Typography::body() { return typeface(13, QFont::Normal); }
QFont Theme::Typography::caption() { return typeface(11, QFont::Normal); }
QFont Theme::Typography::metadata() { return typeface(10, QFont::Normal); }
// No rounded design of the application font exists: the badge differs by weight.
QFont Theme::Typography::badge() { return typeface(11, QFont::DemiBold); }
QFont Theme::Typography::settingsLabel() { return typeface(12, QFont::Normal); }
QFont Theme::Typography::settingsDescription() { return typeface(11.5, QFont::Normal); }

} // namespace quorvane
