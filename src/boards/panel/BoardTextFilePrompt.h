#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvane {

// The board panel's way into text files: "Load Text File" picks one, and a
// file that cannot be taken (wrong kind, unreadable, too large) is told in a
// warning alert with the reason. Both give the text, or none.
class BoardTextFilePrompt {
public:
    struct Services {
        // The chosen file's path, or empty when cancelled.
        std::function<QString(QWidget* parent)> chooseFile;
        std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;
    };

    explicit BoardTextFilePrompt(QWidget* parent, Services services = {});

    // "Load from file…" of the Add Text dialog.
    std::optional<QString> chooseAndRead() const;
    // A text file dropped on the panel.
    std::optional<QString> read(const QString& path) const;

private:
    QWidget* m_parent;
    Services m_services;
};

} // namespace quorvane
