#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace quorvane {

// The one way the program asks the user for files to open or a place to
// save. Every dialog is Qt's own (it carries a message, and its name
// filters match in any letter case, "SCAN.PNG" as "scan.png"); while it
// runs it is the topmost of our windows: the floating ones (the board
// panel, the picker) step down to ordinary windows, so none of them can
// cover the dialog and leave the program blocked behind it. It starts in
// the folder the user last chose from, or the home folder, never the
// program's working folder. Main thread.
class FileChooser {
public:
    enum class Mode { openOne, openMany, save };
    struct Request {
        Mode mode = Mode::openOne;
        QString title;
        QString message;         // shown under the file list when not empty
        QStringList nameFilters; // "Images (*.png *.jpg)"; every file when empty
        QString proposedName;    // save: the name offered in the start folder
        QString defaultSuffix;   // save: added to a typed name without one
    };

    // The chosen files, empty when cancelled. Modal to `parent`'s window,
    // or to the whole program when there is none.
    static QStringList choose(QWidget* parent, const Request& request);
    // The first chosen file, or empty.
    static QString chooseOne(QWidget* parent, const Request& request);

    // True while one of these dialogs runs.
    static bool isPresenting();

    // The folder the next dialog starts in: where the last chosen file
    // was, while that folder exists; else the home folder.
    static QString startFolder();
    static void rememberChoice(const QString& chosenPath);
    static void forgetChoices();

    // Sets up `dialog` as choose() runs it; tests look at it without
    // running it.
    static void prepare(QFileDialog& dialog, const Request& request);
};

} // namespace quorvane
