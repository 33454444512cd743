#include "boards/ui/BoardArchivePanels.h"

#include "boards/BoardArchive.h"
#include "boards/BoardStore.h"
#include "ui/FileChooser.h"
#include "ui/Toast.h"

#include <QFutureWatcher>
#include <QMessageBox>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

namespace {

const QString kImportTitle = QStringLiteral("Import Board");
const QString kImportMessage = QStringLiteral(
    "Pick a .qvboard file. A new board will be added to your library \u2014 your existing boards are untouched.");
const QString kExportTitle = QStringLiteral("Export Board");
const QString kExportMessage =
    QStringLiteral("Saves the board as a .qvboard file you can share with anyone using Quorvane.");
const QString kFilter = QStringLiteral("Quorvane boards (*.qvboard)");

QString plural(int n, const QString& word)
{
    return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
}

BoardArchivePanels*& sharedInstance()
{
    static BoardArchivePanels* panels = nullptr;
    return panels;
}

void showAlert(QMessageBox::Icon icon, const QString& title, const QString& message)
{
    QMessageBox box(icon, title, message, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace

BoardArchivePanels::BoardArchivePanels(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    if (!m_services.showNotice)
        m_services.showNotice = [](const QString& text) { Toast::show(text); };
    if (!m_services.showError)
        m_services.showError = [](const QString& title, const QString& message) {
            showAlert(QMessageBox::Critical, title, message);
        };
    if (!m_services.showWarning)
        m_services.showWarning = [](const QString& title, const QString& message) {
            showAlert(QMessageBox::Warning, title, message);
        };
    if (!m_services.chooseImportFile)
        m_services.chooseImportFile = [](const QString& title, const QString& message) {
            return FileChooser::chooseOne(nullptr, {FileChooser::Mode::openOne, title, message, {kFilter}, {}, {}});
        };
    if (!m_services.chooseExportFile)
        m_services.chooseExportFile = [](const QString& title, const QString& message, const QString& proposedName) {
            return FileChooser::chooseOne(
                nullptr, {FileChooser::Mode::save, title, message, {kFilter}, proposedName, QStringLiteral("qvboard")});
        };
}

BoardArchivePanels::~BoardArchivePanels()
{
    if (sharedInstance() == this)
        sharedInstance() = nullptr;
}

BoardArchivePanels& BoardArchivePanels::shared()
{
    Q_ASSERT(sharedInstance());
    return *sharedInstance();
}

void BoardArchivePanels::setShared(BoardArchivePanels* panels) { sharedInstance() = panels; }

bool BoardArchivePanels::isPresentingPanel() { return FileChooser::isPresenting(); }

BoardStore& BoardArchivePanels::library() const
{
    Q_ASSERT(m_services.library);
    return *m_services.library;
}

QString BoardArchivePanels::importNotice(const QString& name, int itemCount)
{
    return QStringLiteral("Imported \u201C") + name + QStringLiteral("\u201D \u2014 ") + plural(itemCount, QStringLiteral("item"));
}

QString BoardArchivePanels::skippedWarning(int skipped, int refused)
{
    return BoardArchive::leftOutItemsText(skipped, refused) + QStringLiteral(" The rest of the board imported successfully.");
}

QString BoardArchivePanels::leftOutWarning(const QStringList& items)
{
    return plural(int(items.size()), QStringLiteral("item")) + (items.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were"))
           + QStringLiteral(" exported without ") + (items.size() == 1 ? QStringLiteral("its file") : QStringLiteral("their files"))
           + QStringLiteral(", which ") + (items.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
           + QStringLiteral(" missing from the board or unreadable: ") + items.join(QStringLiteral(", "))
           + QStringLiteral(". The rest of the board exported successfully.");
}

QString BoardArchivePanels::exportNotice(const QString& name)
{
    return QStringLiteral("Exported \u201C") + name + QStringLiteral("\u201D");
}

QString BoardArchivePanels::proposedFileName(const QString& boardName)
{
    QString name = boardName;
    name.replace(QLatin1Char('/'), QLatin1Char('-')).remove(QChar(0));
    return name + QStringLiteral(".qvboard");
}

void BoardArchivePanels::presentImportPanel(BoardCallback then)
{
    const QString path = m_services.chooseImportFile(kImportTitle, kImportMessage);
    if (!path.isEmpty())
        runImport(path, std::move(then));
}

void BoardArchivePanels::presentExportPanel(const Board& board)
{
    const QString path =
        m_services.chooseExportFile(kExportTitle, kExportMessage, proposedFileName(board.name));
    if (!path.isEmpty())
        runExport(board, path);
}

void BoardArchivePanels::runImport(const QString& path, BoardCallback then)
{
    using Prepared = std::variant<BoardArchive::PreparedImport, BoardArchive::ImportError>;
    auto* watcher = new QFutureWatcher<Prepared>(this);
    const QString assets = library().assetsBaseDirectory();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, then = std::move(then)] {
        watcher->deleteLater();
        const Prepared prepared = watcher->result();
        std::variant<BoardArchive::ImportResult, BoardArchive::ImportError> outcome =
            BoardArchive::ImportError{BoardArchive::ImportError::Kind::saveFailed, {}};
        if (const auto* error = std::get_if<BoardArchive::ImportError>(&prepared))
            outcome = *error;
        else
            outcome = BoardArchive::finishImport(std::get<BoardArchive::PreparedImport>(prepared), library());
        if (const auto* error = std::get_if<BoardArchive::ImportError>(&outcome)) {
            m_services.showError(QStringLiteral("Could not import board"), error->description());
            Q_EMIT importEnded(false);
            return;
        }
        const BoardArchive::ImportResult& result = std::get<BoardArchive::ImportResult>(outcome);
        m_services.showNotice(importNotice(result.savedBoard.name, int(result.savedBoard.items.size())));
        if (result.itemsSkipped > 0)
            m_services.showWarning(QStringLiteral("Board imported with missing assets"), skippedWarning(result.itemsSkipped, result.itemsRefused));
        if (then)
            then(result.savedBoard);
        Q_EMIT importEnded(true);
    });
    watcher->setFuture(QtConcurrent::run([path, assets] { return BoardArchive::readArchive(path, assets); }));
}

void BoardArchivePanels::runExport(const Board& board, const QString& destinationPath)
{
    using Outcome = std::pair<std::optional<BoardArchive::ExportError>, QStringList>;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    const QString assets = library().assetsBaseDirectory();
    const QString name = board.name;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, name] {
        watcher->deleteLater();
        const auto [error, withoutFile] = watcher->result();
        if (error) {
            m_services.showError(QStringLiteral("Could not export board"), error->description());
        } else {
            m_services.showNotice(exportNotice(name));
            if (!withoutFile.isEmpty())
                m_services.showWarning(QStringLiteral("Board exported without some files"),
                                       leftOutWarning(withoutFile));
        }
        Q_EMIT exportEnded(!error);
    });
    // A file the user saves to share: readable by others as the user's
    // own files are.
    watcher->setFuture(QtConcurrent::run([board, assets, destinationPath] {
        QStringList withoutFile;
        std::optional<BoardArchive::ExportError> error = BoardArchive::exportBoard(
            board, assets, destinationPath, &withoutFile,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        return Outcome{error, withoutFile};
    }));
}

} // namespace quorvane
