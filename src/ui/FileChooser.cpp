#include "ui/FileChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QWindow>

namespace quorvane {

namespace {

QString& rememberedFolder()
{
    static QString folder;
    return folder;
}

bool& presenting()
{
    static bool running = false;
    return running;
}

// Our windows that float above all others step down to ordinary windows
// while a dialog runs, and float again after it. Only the native window's
// flag changes: changing the widget's flags would hide and re-create it.
class FloatingWindowsStepDown {
public:
    explicit FloatingWindowsStepDown(const QWidget* dialog)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == dialog || !top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
                continue;
            QWindow* handle = top->windowHandle();
            if (!handle || !(handle->flags() & Qt::WindowStaysOnTopHint))
                continue;
            handle->setFlag(Qt::WindowStaysOnTopHint, false);
            m_lowered.append(handle);
        }
    }
    ~FloatingWindowsStepDown()
    {
        for (const QPointer<QWindow>& handle : m_lowered)
            if (handle)
                handle->setFlag(Qt::WindowStaysOnTopHint, true);
    }
    FloatingWindowsStepDown(const FloatingWindowsStepDown&) = delete;
    FloatingWindowsStepDown& operator=(const FloatingWindowsStepDown&) = delete;

private:
    QList<QPointer<QWindow>> m_lowered;
};

} // namespace

QString FileChooser::startFolder()
{
    const QString& remembered = rememberedFolder();
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return QDir::homePath();
}

void FileChooser::rememberChoice(const QString& chosenPath)
{
    if (!chosenPath.isEmpty())
        rememberedFolder() = QFileInfo(chosenPath).absolutePath();
}

void FileChooser::forgetChoices() { rememberedFolder().clear(); }

bool FileChooser::isPresenting() { return presenting(); }

void FileChooser::prepare(QFileDialog& dialog, const Request& request)
{
    if (!request.title.isEmpty()) // else Qt's own "Open" or "Save As"
        dialog.setWindowTitle(request.title);
    // Qt's dialog: the desktop's cannot show the message, and some match
    // the filters' patterns only in the letter case written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (request.mode) {
    case Mode::openOne:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case Mode::openMany:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        break;
    case Mode::save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    }
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    // Without a case-sensitive filter flag, "*.png" also lists "SCAN.PNG".
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setDirectory(startFolder());
    if (request.mode == Mode::save) {
        if (!request.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.proposedName.isEmpty())
            dialog.selectFile(request.proposedName);
    }
    if (!request.message.isEmpty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(request.message, &dialog);
            label->setObjectName(QStringLiteral("fileChooserMessage"));
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
}

QStringList FileChooser::choose(QWidget* parent, const Request& request)
{
    // Modal to the parent's own window: a widget inside a panel would
    // centre the dialog on that widget only.
    QFileDialog dialog(parent ? parent->window() : nullptr);
    prepare(dialog, request);
    const bool wasPresenting = std::exchange(presenting(), true);
    bool accepted = false;
    {
        const FloatingWindowsStepDown stepDown(&dialog);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    presenting() = wasPresenting;
    if (!accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        rememberChoice(chosen.constFirst());
    return chosen;
}

QString FileChooser::chooseOne(QWidget* parent, const Request& request)
{
    const QStringList chosen = choose(parent, request);
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

} // namespace quorvane
