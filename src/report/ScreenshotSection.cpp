/*
 * Shows the attachment list as either a drop card or a row of thumbnails, and feeds new pictures
 * to the loader. Chosen files and drops both go to the loader, not to the list; the list's changed
 * signal then leads to rebuild(), which makes the row anew from the current items. The drag state
 * lives in m_targeted and is passed on to the card and, when there is one, the add tile.
 */
#include "report/ScreenshotSection.h"

#include "report/ScreenshotAddTile.h"
#include "report/ScreenshotDropCard.h"
#include "report/ScreenshotThumbnail.h"
#include "report/core/ReportAttachments.h"
#include "report/core/ScreenshotLoader.h"
#include "ui/Theme.h"
#include "ui/ThemeColorBinding.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QVBoxLayout>

namespace quorvane {

ScreenshotSection::ScreenshotSection(ReportAttachments& attachments, ScreenshotLoader& loader,
                                     std::function<QStringList()> chooseFiles, QWidget* parent)
    : QWidget(parent)
    , m_attachments(attachments)
    , m_loader(loader)
    , m_chooseFiles(std::move(chooseFiles))
    , m_dropCard(new ScreenshotDropCard)
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
{
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("Screenshots (optional)"));
    label->setFont(Theme::font(12, QFont::Medium));
    bindThemeColor(label, &Theme::subtleText);
    column->addWidget(label);
    column->addWidget(m_dropCard);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    column->addWidget(m_row);
    connect(m_dropCard, &QAbstractButton::clicked, this, &ScreenshotSection::pickAttachment);
    connect(&m_attachments, &ReportAttachments::changed, this, &ScreenshotSection::rebuild);
    // No signal has come yet, so this first call decides whether card or row shows.
    rebuild();
}

void ScreenshotSection::rebuild()
{
    const QList<ReportAttachment>& items = m_attachments.items();
    m_dropCard->setVisible(items.isEmpty());
    m_row->setVisible(!items.isEmpty());
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        // The click that removes a thumbnail can lead here while that thumbnail is still emitting
        // its signal, so widgets are deleted later rather than at once. The stretch at the end has
        // no widget, just the layout item to delete.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old tile is about to be deleted; setDropTargeted() must not reach it through this
    // pointer.
    m_addTile = nullptr;
    if (items.isEmpty())
        return;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Removal goes by id, while the position is counted from 1: the first of three gets 1 and
        // 3.
        auto* thumbnail = new ScreenshotThumbnail(items.at(i).id, items.at(i).image, int(i + 1), int(items.size()));
        connect(thumbnail, &ScreenshotThumbnail::removeClicked, &m_attachments, &ReportAttachments::remove);
        m_rowLayout->addWidget(thumbnail, 0, Qt::AlignVCenter);
    }
    if (m_attachments.hasRoom()) {
        m_addTile = new ScreenshotAddTile;
        // A tile made while a drag is over the section starts out highlighted.
        m_addTile->setDropTargeted(m_targeted);
        connect(m_addTile, &QAbstractButton::clicked, this, &ScreenshotSection::pickAttachment);
        m_rowLayout->addWidget(m_addTile, 0, Qt::AlignBottom);
    }
    m_rowLayout->addStretch(1);
}

void ScreenshotSection::pickAttachment()
{
    // Calling an empty std::function would throw.
    if (!m_chooseFiles)
        return;
    // The chooser opens whatever the count; loads start only while there is room.
    for (const QString& path : m_chooseFiles())
        m_loader.addFile(path);
}

bool ScreenshotSection::acceptsDrop(const QMimeData* mime)
{
    return mime && (mime->hasImage() || mime->hasUrls());
}

bool ScreenshotSection::takeDrop(const QMimeData* mime)
{
    if (!acceptsDrop(mime))
        return false;
    bool any = false;
    for (const QUrl& url : mime->urls()) {
        // Links that aren't local files are skipped: two files and a web link give two loads.
        if (url.isLocalFile()) {
            m_loader.addFile(url.toLocalFile());
            any = true;
        }
    }
    // Picture data is used when no local file was found, so a drag that offers a file and its
    // picture isn't added twice.
    if (!any && mime->hasImage()) {
        m_loader.addImage(qvariant_cast<QImage>(mime->imageData()));
        any = true;
    }
    // False for a drag with nothing but web links, although acceptsDrop() lets it in by its URLs.
    return any;
}

void ScreenshotSection::setDropTargeted(bool targeted)
{
    m_targeted = targeted;
    m_dropCard->setDropTargeted(targeted);
    // There is no tile while the list is empty or full.
    if (m_addTile)
        m_addTile->setDropTargeted(targeted);
}

void ScreenshotSection::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrop(event->mimeData()))
        return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ScreenshotSection::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setDropTargeted(false);
}

void ScreenshotSection::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the highlight has to be cleared here too.
    setDropTargeted(false);
    if (takeDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace quorvane
