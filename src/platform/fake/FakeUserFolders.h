#pragma once

#include "platform/UserFolders.h"

#include <QHash>

namespace quorvane {

// Folders set by the test.
class FakeUserFolders : public UserFolders {
public:
    QString path(Folder folder) const override { return paths.value(folder); }

    QHash<Folder, QString> paths;
};

} // namespace quorvane
