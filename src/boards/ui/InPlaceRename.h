#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// Renaming a board in place: the field opens on the current name and closes
// on Return or when it loses the keyboard, whichever comes first; the
// second of the two finds the field closed and commits nothing. A blank or
// unchanged name closes the field without a rename.
class InPlaceRename {
public:
    void start(const QString& currentName)
    {
        m_currentName = currentName;
        m_renaming = true;
    }
    bool isRenaming() const { return m_renaming; }

    // Closes the field; the name to hand on, trimmed, when there is one.
    std::optional<QString> commit(const QString& text)
    {
        if (!m_renaming)
            return std::nullopt;
        m_renaming = false;
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed == m_currentName)
            return std::nullopt;
        return trimmed;
    }

private:
    QString m_currentName;
    bool m_renaming = false;
};

} // namespace quorvane
