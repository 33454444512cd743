/*
 * Turns the colour and font roles of row text into values through two switches. Nothing is stored:
 * Theme is asked on each call, so a view has to ask again after a change of appearance and not
 * hold on to an earlier answer.
 */
#include "ui/RowStyle.h"

#include "ui/Theme.h"

namespace quorvane::RowStyle {

QColor color(ColorRole role)
{
    switch (role) {
    case ColorRole::primaryText:
        return Theme::primaryText();
    case ColorRole::metadataText:
        return Theme::metadataText();
    case ColorRole::subtleText:
        return Theme::subtleText();
    case ColorRole::accent:
        return Theme::accent();
    case ColorRole::danger:
        return Theme::danger();
    case ColorRole::success:
        return Theme::success();
    case ColorRole::mergedAccent:
        return Theme::mergedAccent();
    case ColorRole::link:
        // The same blue in both appearances.
        return QColor(14, 122, 254);
    case ColorRole::inlineCodeText:
        return Theme::inlineCodeText();
    case ColorRole::inlineCodeBackground:
        return Theme::inlineCodeBackground();
    case ColorRole::codeBase:
        return Theme::codeBaseText();
    case ColorRole::codeAccent:
        return Theme::codeAccent();
    case ColorRole::codeComment:
        return Theme::codeCommentText();
    }
    // A value that matches no case gets the ordinary text colour, so its text still shows.
    return Theme::primaryText();
}

QFont font(FontRole role)
{
    switch (role) {
    case FontRole::body:
        return Theme::Typography::body();
    case FontRole::heading:
        return Theme::font(14, QFont::DemiBold);
    case FontRole::code:
        return Theme::monospace(12);
    case FontRole::caption:
        return Theme::Typography::caption();
    // The braces give `italic` a scope of its own, so that a case label added after it does not
    // jump over its initialisation.
    case FontRole::context: {
        QFont italic = Theme::font(11);
        italic.setItalic(true);
        return italic;
    }
    }
    // As in color(), an unmatched role falls back to the body look.
    return Theme::Typography::body();
}

} // namespace quorvane::RowStyle
