#include "platform/qt/qt_browser_service.h"

#include "platform/qt/detached_program.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace hm {

void QtBrowserService::Open(const QUrl& url, Failed failed)
{
#ifndef Q_OS_WIN
    // QDesktopServices hands a folder to xdg-open and forgets it: a desktop
    // without a file browser would answer with silence.
    if (url.isLocalFile() && failed) {
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty()) {
            failed(QStringLiteral("xdg-open was not found"));
            return;
        }
        RunDetached(opener, {url.toLocalFile()}, QStringLiteral("xdg-open"), QProcess::ForwardedChannels,
                    [failed](bool ok, const QString& why) {
                        if (!ok)
                            failed(why);
                    });
        return;
    }
#endif
    if (!QDesktopServices::openUrl(url) && failed)
        failed(QStringLiteral("the system could not open it"));
}

} // namespace hm
