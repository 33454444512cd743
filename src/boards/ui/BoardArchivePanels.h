#pragma once

#include "boards/Board.h"

#include <QObject>
#include <QString>
#include <functional>

namespace quorvane {

class BoardStore;

// Board archives as the user moves them: the Import and Export file
// dialogs, the archive work on a worker thread, and a notice or an alert
// for every outcome. Notices, alerts and the import's callback always come
// on the main thread.
class BoardArchivePanels : public QObject {
    Q_OBJECT
public:
    using BoardCallback = std::function<void(const Board&)>;

    struct Services {
        BoardStore* library = nullptr; // required: where boards are imported to
        // A short notice; a toast by default.
        std::function<void(const QString& text)> showNotice;
        // Alerts with one "OK" button that block until dismissed.
        std::function<void(const QString& title, const QString& message)> showError;
        std::function<void(const QString& title, const QString& message)> showWarning;
        // File dialogs; an empty path means the user cancelled.
        std::function<QString(const QString& title, const QString& message)> chooseImportFile;
        std::function<QString(const QString& title, const QString& message, const QString& proposedName)> chooseExportFile;
    };

    explicit BoardArchivePanels(Services services, QObject* parent = nullptr);
    ~BoardArchivePanels() override;
    // The program's panels, installed by whoever put the program together.
    static BoardArchivePanels& shared();
    static void setShared(BoardArchivePanels* panels);

    // True while a file dialog of the program is open.
    static bool isPresentingPanel();

    // Asks for an archive and imports it; `then` gets the board once it is
    // in the library.
    void presentImportPanel(BoardCallback then = {});
    // Asks where to save the board's archive and writes it.
    void presentExportPanel(const Board& board);

    // Imports the archive at `path` (the file dialog's choice, or a file the
    // desktop asked us to open).
    void runImport(const QString& path, BoardCallback then = {});
    void runExport(const Board& board, const QString& destinationPath);

    // "Imported “Name” — 3 items"
    static QString importNotice(const QString& name, int itemCount);
    // "2 items couldn't be added because ...": `refused` of the `skipped`
    // were in the archive but too large or damaged, the rest were not there.
    static QString skippedWarning(int skipped, int refused = 0);
    // "Exported “Name”"
    static QString exportNotice(const QString& name);
    // "2 items were exported without their files, ...: Photo, Notes."
    static QString leftOutWarning(const QStringList& items);
    // "Name.qvboard", as one file name: a board may be named "Q1/Q2", a
    // file may not.
    static QString proposedFileName(const QString& boardName);

Q_SIGNALS:
    // Every outcome has been shown (tests wait for it).
    void importEnded(bool succeeded);
    void exportEnded(bool succeeded);

private:
    BoardStore& library() const;

    Services m_services;
};

} // namespace quorvane
