#pragma once

#include "platform/browser.h"

namespace hm {

// On Linux a folder goes to xdg-open, whose exit status says whether it
// could be shown; everything else goes through QDesktopServices.
class QtBrowserService final : public BrowserService {
public:
    void Open(const QUrl& url, Failed failed) override;
};

} // namespace hm
