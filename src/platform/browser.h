#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace hm {

// Opens an address in the browser or a folder in the file browser. The
// program does not wait for it. failed, when given, hears why it could not be
// opened, on the window's thread, at once or once the opener has given up.
class BrowserService {
public:
    using Failed = std::function<void(const QString& why)>;

    virtual ~BrowserService() = default;
    virtual void Open(const QUrl& url, Failed failed) = 0;
};

} // namespace hm
