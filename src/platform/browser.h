#pragma once

#include <QUrl>

namespace hm {

// Opens an address in the browser or a folder in the file browser. The
// program does not wait for it and does not look at the outcome.
class BrowserService {
public:
    virtual ~BrowserService() = default;
    virtual void Open(const QUrl& url) = 0;
};

class QtBrowserService final : public BrowserService {
public:
    void Open(const QUrl& url) override;
};

} // namespace hm
