#pragma once

#include "onboarding/StagedEntrance.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace quorvane {

class RevealEffect;

// One step of the welcome window: its elements come in one after the other
// each time the step appears; when it leaves they are simply all there.
class OnboardingStepView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingStepView(QWidget* parent = nullptr);

    // The step came on screen (again).
    virtual void appear();
    // The step left the screen.
    virtual void leave();

    StagedEntrance& entrance() { return m_entrance; }

    // Gives `label` a text colour that follows the appearance.
    static void setTextColor(QLabel* label, std::function<QColor()> color);

protected:
    // `widget` takes part in the entrance with the given start and spring.
    RevealEffect* reveal(QWidget* widget, qreal startScale, qreal startOffsetY, const Spring& spring,
                         int pauseAfterMs, bool scaleFromTop = false);
    // A centred, wrapping text in the onboarding's type, in a colour that
    // follows the appearance.
    static QLabel* text(const QString& content, qreal size, QFont::Weight weight, std::function<QColor()> color);
    // A row that holds `widget` with `margin` on the left and right.
    static QWidget* inset(QWidget* widget, int margin);

    StagedEntrance m_entrance;
};

} // namespace quorvane
