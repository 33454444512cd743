#include "ui/ThemeColorBinding.h"

#include "ui/Theme.h"

#include <QEvent>
#include <QWidget>

namespace quorvane {

namespace {

// One role of one widget kept at its token; goes with the widget.
class ThemeColorKeeper : public QObject {
public:
    ThemeColorKeeper(QWidget* widget, std::function<QColor()> color, QPalette::ColorRole role)
        : QObject(widget), m_widget(widget), m_color(std::move(color)), m_role(role)
    {
        apply();
        connect(&Theme::shared(), &Theme::appearanceChanged, this, &ThemeColorKeeper::apply);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A style sheet applied again restores an older palette and says so.
        if (watched == m_widget
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const QColor wanted = m_color();
        const QPalette current = m_widget->palette();
        bool same = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            same = same && current.color(group, m_role) == wanted;
        if (same)
            return; // also ends the change event that setting it sends
        QPalette palette = current;
        palette.setColor(m_role, wanted);
        m_widget->setPalette(palette);
    }

    QWidget* m_widget;
    std::function<QColor()> m_color;
    QPalette::ColorRole m_role;
};

} // namespace

void bindThemeColor(QWidget* widget, std::function<QColor()> color, QPalette::ColorRole role)
{
    new ThemeColorKeeper(widget, std::move(color), role);
}

void bindFieldTextColors(QWidget* field)
{
    // As the application palette colours them.
    bindThemeColor(field, &Theme::primaryText, QPalette::Text);
    bindThemeColor(field, &Theme::subtleText, QPalette::PlaceholderText);
}

} // namespace quorvane
