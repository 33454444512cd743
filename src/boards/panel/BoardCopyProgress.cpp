#include "boards/panel/BoardCopyProgress.h"

#include "boards/BoardAssetCopier.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

BoardCopyProgress::BoardCopyProgress(BoardAssetCopier& copier, QWidget* parent)
    : QWidget(parent)
    , m_copier(copier)
    , m_label(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("boardCopyProgress"));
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
    connect(&Theme::shared(), &Theme::appearanceChanged, this, &BoardCopyProgress::applyLook);
    connect(&m_copier, &BoardAssetCopier::progressChanged, this, &BoardCopyProgress::refresh);
    refresh();
}

QString BoardCopyProgress::text() const
{
    return m_label->text();
}

void BoardCopyProgress::refresh()
{
    const QList<BoardAssetCopier::Progress> work = m_copier.progress();
    setVisible(!work.isEmpty());
    if (work.isEmpty())
        return;
    const BoardAssetCopier::Progress& now = work.first();
    QString text = QStringLiteral("Adding \u201C%1\u201D\u2026").arg(now.name);
    if (now.total > 0) {
        const int percent = int(std::min<qint64>(100, now.copied * 100 / now.total));
        text += QStringLiteral(" %1%").arg(percent);
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::min<qint64>(1000, now.copied * 1000 / now.total)));
    } else {
        // A folder: how far along is not known.
        m_bar->setRange(0, 0);
    }
    if (work.size() > 1)
        text += QStringLiteral(" \u00b7 %1 more waiting").arg(work.size() - 1);
    m_label->setText(text);
    m_bar->setAccessibleName(text);
}

void BoardCopyProgress::applyLook()
{
    QPalette colors = m_label->palette();
    colors.setColor(QPalette::WindowText, Theme::metadataText());
    m_label->setPalette(colors);
    QPalette bar = m_bar->palette();
    bar.setColor(QPalette::Highlight, Theme::accent());
    m_bar->setPalette(bar);
}

} // namespace quorvane
