#include "picker/preview/PreviewWindow.h"

#include "platform/FileIcons.h"
#include "ui/BackgroundPlainText.h"
#include "ui/CutLinesTextEdit.h"
#include "ui/Theme.h"
#include "platform/ScaledImageRead.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorvane {

PreviewWindow::PreviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_stack(new QStackedLayout(this))
    , m_image(new QLabel(this))
    , m_text(new CutLinesTextEdit(this))
    , m_fileCard(new QWidget(this))
    , m_fileIcon(new QLabel(m_fileCard))
    , m_fileName(new QLabel(m_fileCard))
    , m_fileSize(new QLabel(m_fileCard))
    , m_open(new QPushButton(QStringLiteral("Open"), m_fileCard))
{
    setAccessibleName(QStringLiteral("Preview"));

    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(1, 1);
    m_image->setAccessibleName(QStringLiteral("Image preview"));

    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Unwrapped, each line in view is laid out whole, however little of it
    // shows, and a resize lays out a screenful from the top and one from
    // the bottom again: long lines are shown cut about as long as a few
    // widths of the window, so that this costs what the window shows.
    m_text->setLongestShownLine(previewLongestLine);
    m_text->setFont(Theme::monospace(12));
    m_text->setAccessibleName(QStringLiteral("Text preview"));
    m_text->installEventFilter(this);

    auto* card = new QVBoxLayout(m_fileCard);
    card->setContentsMargins(24, 24, 24, 24);
    card->setSpacing(8);
    card->addStretch();
    card->addWidget(m_fileIcon, 0, Qt::AlignHCenter);
    m_fileName->setFont(Theme::Typography::header());
    m_fileName->setAlignment(Qt::AlignCenter);
    m_fileName->setWordWrap(true);
    m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    card->addWidget(m_fileName);
    m_fileSize->setAlignment(Qt::AlignCenter);
    m_fileSize->setAccessibleName(QStringLiteral("File size"));
    card->addWidget(m_fileSize);
    m_open->setToolTip(QStringLiteral("Open in the default application"));
    m_open->setAccessibleName(QStringLiteral("Open"));
    m_open->installEventFilter(this);
    card->addWidget(m_open, 0, Qt::AlignHCenter);
    card->addStretch();
    connect(m_open, &QPushButton::clicked, this, [this] { Q_EMIT openRequested(m_content.path); });

    m_stack->addWidget(m_image);
    m_stack->addWidget(m_text);
    m_stack->addWidget(m_fileCard);
}

QPlainTextEdit* PreviewWindow::textView() const
{
    return m_text;
}

QString PreviewWindow::sizeText(qint64 bytes)
{
    return bytes < 0 ? QString() : QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

void PreviewWindow::setContent(const PreviewContent& content)
{
    m_content = content;
    setWindowTitle(content.title.isEmpty() ? content.name : content.title);
    m_image->clear();
    m_text->clear();
    switch (content.kind) {
    case PreviewContent::Kind::image:
        m_stack->setCurrentWidget(m_image);
        fitImage();
        break;
    case PreviewContent::Kind::text:
        // A long text is laid out on a worker: the window shows at once.
        BackgroundPlainText::set(m_text, content.truncated ? content.text + QStringLiteral("\n\u2026") : content.text);
        m_stack->setCurrentWidget(m_text);
        break;
    case PreviewContent::Kind::file:
        m_fileIcon->setPixmap(QPixmap::fromImage(FileIcons::forPath(content.path, 64)));
        m_fileName->setText(content.name);
        m_fileSize->setText(sizeText(content.size));
        m_stack->setCurrentWidget(m_fileCard);
        break;
    }
}

QSize PreviewWindow::preferredSize(const QRect& available) const
{
    const QSize limit = available.size() * 0.7;
    switch (m_content.kind) {
    case PreviewContent::Kind::image: {
        const QSize points = m_content.image.deviceIndependentSize().toSize();
        if (points.width() > limit.width() || points.height() > limit.height())
            return points.scaled(limit, Qt::KeepAspectRatio);
        // A small picture shows at its own size in a window roomy enough
        // for its title and the title bar's buttons.
        const int titleRoom = QFontMetrics(font()).horizontalAdvance(windowTitle()) + 160;
        return points.expandedTo(QSize(std::max(360, titleRoom), 260)).boundedTo(limit);
    }
    case PreviewContent::Kind::text:
        return QSize(720, 520).boundedTo(limit);
    case PreviewContent::Kind::file:
        return QSize(380, 260).boundedTo(limit);
    }
    return QSize(380, 260);
}

void PreviewWindow::fitImage()
{
    if (m_content.kind != PreviewContent::Kind::image || m_content.image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize room = m_image->size() * ratio;
    // Never enlarged: a small picture shows at its own size.
    QImage shown = m_content.image;
    if (shown.width() > room.width() || shown.height() > room.height())
        shown = scaledSmoothly(shown, room, Qt::KeepAspectRatio);
    QPixmap pixmap = QPixmap::fromImage(shown);
    pixmap.setDevicePixelRatio(ratio);
    m_image->setPixmap(pixmap);
}

bool PreviewWindow::isCloseKey(const QKeyEvent& event) const
{
    return event.key() == Qt::Key_Space || event.key() == Qt::Key_Escape;
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing is typed into the preview: an input method asking for the
    // caret's place, its surroundings and the like (which lays out the
    // caret's lines) is told there is no input here.
    if (watched == m_text && event->type() == QEvent::InputMethodQuery && m_text->isReadOnly()) {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        for (int bit = 0; bit < 32; ++bit) {
            const auto asked = Qt::InputMethodQuery(int(query->queries() & (1u << bit)));
            if (asked == Qt::ImEnabled)
                query->setValue(asked, false);
            else if (asked == Qt::ImHints)
                query->setValue(asked, int(Qt::ImhNone));
            else if (asked == Qt::ImReadOnly)
                query->setValue(asked, true);
            else if (asked)
                query->setValue(asked, QVariant());
        }
        query->accept();
        return true;
    }
    // The text view and the button would take Space for themselves.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isCloseKey(*key)) {
            if (event->type() == QEvent::KeyPress)
                Q_EMIT closeRequested();
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    if (isCloseKey(*event)) {
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager: the controller closes the preview as
    // if Escape had been pressed, temporary files included.
    event->accept();
    Q_EMIT closeRequested();
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitImage();
}

} // namespace quorvane
