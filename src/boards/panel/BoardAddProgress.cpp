#include "boards/panel/BoardAddProgress.h"

#include "boards/BoardSession.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

BoardAddProgress::BoardAddProgress(BoardSession& session, QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("boardAddProgress"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 8);
    column->setSpacing(4);
    m_label->setFont(Theme::font(11));
    m_label->setTextFormat(Qt::PlainText);
    column->addWidget(m_label);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    m_bar->setRange(0, 1000);
    column->addWidget(m_bar);
    applyLook();
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &BoardAddProgress::applyLook);
    connect(&session, &BoardSession::bulkAddProgress, this, &BoardAddProgress::show);
    setVisible(false);
}

QString BoardAddProgress::text() const { return m_label->text(); }

void BoardAddProgress::show(qsizetype done, qsizetype total)
{
    setVisible(done < total);
    if (done >= total)
        return;
    const QLocale locale;
    const QString text = QStringLiteral("Adding items\u2026 %1 of %2")
                             .arg(locale.toString(qint64(done)), locale.toString(qint64(total)));
    m_label->setText(text);
    m_bar->setValue(int(done * 1000 / total));
    m_bar->setAccessibleName(text);
}

void BoardAddProgress::applyLook()
{
    QPalette colors = m_label->palette();
    colors.setColor(QPalette::WindowText, Theme::metadataText());
    m_label->setPalette(colors);
    QPalette bar = m_bar->palette();
    bar.setColor(QPalette::Highlight, Theme::accent());
    m_bar->setPalette(bar);
}

} // namespace quorvane
