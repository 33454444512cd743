#pragma once

#include "picker/rows/MetadataLine.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace quorvane {

// Draws a row's metadata line on one line: merge badge, extra fact, source
// application icon and name, window title and age, separated by middle
// dots. When the line is too wide the window title gives way first, then
// the application name. The name is brighter while the row is active.
class MetadataLineView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 4;
    static constexpr int iconSide = 14;

    explicit MetadataLineView(QWidget* parent = nullptr);

    void setLine(const MetadataLine& line, const std::optional<QPixmap>& appIcon);
    const MetadataLine& line() const { return m_line; }
    bool hasAppIcon() const { return m_icon.has_value(); }
    const std::optional<QPixmap>& appIcon() const { return m_icon; }

    void setEmphasized(bool emphasized);
    bool isEmphasized() const { return m_emphasized; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MetadataLine m_line;
    std::optional<QPixmap> m_icon;
    bool m_emphasized = false;
};

} // namespace quorvane
