#pragma once

#include "platform/UrlOpener.h"

#include <QList>

namespace quorvane {

// Records every link it is asked to open instead of opening it.
class FakeUrlOpener : public UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
};

} // namespace quorvane
