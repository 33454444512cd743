/*
 * Runs the one preview window: it picks or writes the file that stands for an item, shows it, and
 * removes what it wrote when the preview closes or another item replaces it. Both show methods
 * settle m_previewPath and hand over to present, which closes the preview if there is no path.
 * Temporary files are tracked apart from the previewed path, so cleanup touches only what was
 * written here, never the user's own file or a board's asset. Keyboard ownership is taken in
 * present and given back in dismiss.
 */
#include "picker/preview/PreviewWindowController.h"

#include "picker/preview/PreviewContent.h"
#include "picker/preview/PreviewNames.h"
#include "picker/preview/PreviewWindow.h"
#include "platform/ApplicationOpener.h"
#include "platform/AtomicFileWriter.h"
#include "store/DiagnosticLogger.h"
#include "ui/AppNotifications.h"
#include "ui/KeyboardOwner.h"
#include "ui/WorkScreen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QThreadPool>
#include <QWindow>

#include <utility>

namespace quorvane {

namespace {

// Empty when the encoding fails, which show treats as having no picture.
QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

PreviewWindowController::PreviewWindowController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
}

// The change is signalled last, after the temporary files and the window have been dealt with, and
// only if a preview was showing.
PreviewWindowController::~PreviewWindowController()
{
    cleanupTemp();
    delete m_window;
    setShowing(false);
}

// Only the item already on show closes the preview; another item takes its place in the same
// window.
void PreviewWindowController::toggle(const ClipboardItem& item)
{
    if (m_isShowing && m_currentItemId == item.id)
        dismiss();
    else
        show(item);
}

void PreviewWindowController::show(const ClipboardItem& item)
{
    m_currentItemId = item.id;
    // Has to run before a new file is written: the members remember one file and folder, and the
    // new paths would overwrite the old ones, leaving those files behind.
    cleanupTemp();

    // Stays empty for files and pictures, which present then reads from disk. A text is passed
    // along from memory, because its file may still be on its way to disk when the window opens.
    std::optional<PreviewContent> content;
    m_previewPath.reset();
    // A picture whose file is gone still has its thumbnail.
    QByteArray png;
    if (item.isImage && !item.image.isNull())
        png = item.image.pngData();
    // The thumbnail is tried only when the picture itself gave no bytes.
    if (item.isImage && png.isEmpty() && !item.thumbnail().isNull())
        png = pngOf(item.thumbnail());
    // The user's file is previewed in place, without a copy, and its path is not recorded as
    // temporary.
    if (item.isFile && item.fileURL()) {
        m_previewPath = item.fileURL()->toLocalFile();
    } else if (!png.isEmpty()) {
        m_previewPath = writeTempPreview(QStringLiteral("Image.png"), png);
    } else if (!item.content.isEmpty()) {
        const QString name = PreviewNames::previewBaseName(item) + QLatin1Char('.') + PreviewNames::textExtension(item);
        m_previewPath = writeTempText(name, item.content.toString());
        if (m_previewPath)
            content = PreviewContent::ofText(*m_previewPath, item.content.toString());
    }
    present(content, PreviewNames::previewTitle(item), true);
}

void PreviewWindowController::show(const BoardPreviewItem& item, const QString& assetFolder)
{
    m_currentItemId = item.id;
    cleanupTemp();

    std::optional<PreviewContent> content;
    m_previewPath.reset();
    if (item.assetFilename) {
        // The name comes from the board library, which an imported archive
        // filled: only a plain name may be joined to the asset folder.
        if (PreviewNames::isPlainFileName(*item.assetFilename))
            m_previewPath = QDir(assetFolder).filePath(*item.assetFilename);
        else
            DiagnosticLogger::shared().logError(QStringLiteral("Preview refused an asset name"),
                                                QStringLiteral("not a plain file name"));
    } else if (!item.content.isEmpty()) {
        const QString name = PreviewNames::sanitizedPreviewName(item.customLabel).value_or(QStringLiteral("Clipboard"))
                           + QStringLiteral(".txt");
        m_previewPath = writeTempText(name, item.content);
        if (m_previewPath)
            content = PreviewContent::ofText(*m_previewPath, item.content);
    }
    // The board's files are stored under names of their own (a UUID): the
    // window is titled with the name the user knows the item by.
    const std::optional<QString> name = PreviewNames::boardItemName(item.customLabel, item.label, item.assetFilename);
    // Passing the name as well replaces the stored file's name on the file card; when there is
    // none, the content keeps the name it was loaded with.
    present(content, name.value_or(PreviewNames::previewTitle(item.customLabel, item.label)), false, name);
}

void PreviewWindowController::present(std::optional<PreviewContent> content, const QString& title, bool overPicker,
                                       const std::optional<QString>& shownName)
{
    // Nothing could be found or written for this item, so a preview still open from an earlier one
    // is closed too.
    if (!m_previewPath) {
        dismiss();
        return;
    }
    setShowing(true);

    PreviewWindow& window = ensureWindow();
    QWindow* picker = overPicker && m_services.pickerWindow ? m_services.pickerWindow() : nullptr;
    const QScreen* screen =
        picker && picker->screen() ? picker->screen() : WorkScreen::current(m_services.frontApplication);
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // A picture is read at up to 0.9 of the free area, while the window first takes at most 0.7 of
    // it: on a 2000 wide screen that is 1800 against 1400, which leaves detail for a window made
    // larger.
    PreviewContent shown = content ? *content : PreviewContent::load(*m_previewPath, available.size() * 0.9);
    // Named after the item, not after the file written for it.
    shown.title = title;
    if (shownName)
        shown.name = *shownName;
    window.setContent(shown);

    QRect frame(QPoint(0, 0), window.preferredSize(available));
    frame.moveCenter(picker ? picker->geometry().center() : available.center());
    window.setGeometry(frame);
    window.winId(); // the native window, to name its owner
    // The window is reused, so a null picker matters here as well: it clears the owner set by an
    // earlier preview.
    window.windowHandle()->setTransientParent(picker);
    window.show();
    m_services.keyboard->take(&window);
}

// Created at the first preview and then kept, hidden between previews, so the signals are
// connected once.
PreviewWindow& PreviewWindowController::ensureWindow()
{
    if (m_window)
        return *m_window;
    m_window = new PreviewWindow;
    m_window->openButton()->setVisible(m_services.opener != nullptr);
    connect(m_window, &PreviewWindow::closeRequested, this, &PreviewWindowController::dismiss);
    connect(m_window, &PreviewWindow::openRequested, this, [this](const QString& path) {
        QString error;
        if (m_services.opener && !m_services.opener->openWithDefault(path, &error)) {
            DiagnosticLogger::shared().logError(QStringLiteral("Open from preview failed"), error);
            Q_EMIT AppNotifications::shared().actionError(QStringLiteral("Couldn't open the file"));
        }
    });
    return *m_window;
}

// Also reached when nothing is on show; each step then finds nothing to do.
void PreviewWindowController::dismiss()
{
    // Without this, toggling the same item would still have to rely on m_isShowing alone to tell a
    // closed preview from an open one.
    m_currentItemId.reset();
    // Its keyboard goes back to what had it before, and before the window
    // hides: keys typed meanwhile reach that window, never a window the
    // manager falls back on.
    if (m_window && m_window->isVisible()) {
        m_services.keyboard->release(m_window);
        m_window->hide();
    }
    cleanupTemp();
    setShowing(false);
}

// Signals real changes only: going from one item straight to the next emits nothing.
void PreviewWindowController::setShowing(bool showing)
{
    if (showing == m_isShowing)
        return;
    m_isShowing = showing;
    Q_EMIT showingChanged(showing);
}

// Each path is forgotten once handled, so a repeated call does nothing.
void PreviewWindowController::cleanupTemp()
{
    if (m_tempFilePath) {
        QFile::remove(*m_tempFilePath);
        m_tempFilePath.reset();
    }
    if (m_tempDirPath) {
        QDir(*m_tempDirPath).removeRecursively();
        m_tempDirPath.reset();
    }
}

std::optional<QString> PreviewWindowController::makePreviewFolder()
{
    const std::optional<QString> folder = m_services.temp.makePreviewFolder();
    if (!folder)
        DiagnosticLogger::shared().logError(QStringLiteral("Preview file not written"),
                                            QStringLiteral("temporary folder unavailable"));
    return folder;
}

std::optional<QString> PreviewWindowController::writeTempText(const QString& name, const QString& text)
{
    // The limit counts UTF-16 units of the text, not the bytes it encodes to.
    if (text.size() <= writeAtOnceLimit)
        return writeTempPreview(name, text.toUtf8());
    // A long text (megabytes of a log) is encoded and written on a worker,
    // so that the window is up at once; the file appears whole, by its
    // atomic write, or not at all.
    const std::optional<QString> folder = makePreviewFolder();
    if (!folder)
        return std::nullopt;
    const QString path = QDir(*folder).filePath(name);
    // Recorded before the worker starts, so that closing the preview can remove the folder even
    // while the write is pending.
    m_tempDirPath = folder;
    m_tempFilePath = path;
    // The worker holds its own copies and no pointer to the controller, which may be gone before
    // the write ends.
    QThreadPool::globalInstance()->start([path, text, folder = *folder] {
        QString error;
        // A preview closed meanwhile took its folder along: nothing to report.
        if (!AtomicFileWriter::write(path, text.toUtf8(), &error) && QFileInfo::exists(folder))
            DiagnosticLogger::shared().logError(QStringLiteral("Preview file not written"), error);
    });
    // The file may not exist yet at this point, so callers must not read the text back from it.
    return path;
}

std::optional<QString> PreviewWindowController::writeTempPreview(const QString& name, const QByteArray& data)
{
    const std::optional<QString> folder = makePreviewFolder();
    if (!folder)
        return std::nullopt;
    const QString path = QDir(*folder).filePath(name);
    QString error;
    if (!AtomicFileWriter::write(path, data, &error)) {
        DiagnosticLogger::shared().logError(QStringLiteral("Preview file not written"), error);
        // The folder is not recorded in the members yet, so cleanupTemp would not find it; it has
        // to be removed here.
        QDir(*folder).removeRecursively();
        return std::nullopt;
    }
    m_tempDirPath = folder;
    m_tempFilePath = path;
    return path;
}

PreviewWindow* PreviewWindowController::window() const
{
    return m_window;
}

} // namespace quorvane
