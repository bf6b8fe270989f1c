#include "platform/qt/qt_file_manager_service.h"

#include "base/paths.h"
#include "platform/qt/detached_program.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#include "base/wtf8.h"

#include <windows.h>
#include <shlobj.h>
#endif

namespace hm {

std::string QtFileManagerService::Parent(const std::string& folder)
{
    std::string parent;
    std::string name;
    // When no last name can be split off, as for "/", the folder itself is returned.
    return SplitLastName(folder, kNativeStyle, parent, name) ? parent : folder;
}

QString QtFileManagerService::FileAddress(const std::string& folder)
{
    const QByteArray bytes(folder.data(), static_cast<qsizetype>(folder.size()));
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

void QtFileManagerService::OpenFolder(const std::string& folder, Failed failed)
{
#ifdef _WIN32
    const std::optional<std::u16string> wide = Wtf8ToUtf16(folder);
    // A name that doesn't convert leaves the path empty.
    const QString path = wide ? QString::fromUtf16(wide->data(), static_cast<qsizetype>(wide->size())) : QString();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)) && failed)
        failed(QStringLiteral("the system could not open it"));
#else
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (failed)
            failed(QStringLiteral("xdg-open was not found"));
        return;
    }
    // The opener's full path names it in failure messages.
    RunDetached(opener, {FileAddress(folder)}, opener, QProcess::ForwardedOutputChannel, [failed](bool ok, const QString& why) {
        if (!ok && failed)
            failed(why);
    });
#endif
}

void QtFileManagerService::ShowInFolder(const std::string& folder, Failed failed)
{
#ifdef _WIN32
    const std::optional<std::u16string> wide = Wtf8ToUtf16(folder);
    HRESULT result = E_FAIL;
    if (wide) {
        // When ILCreateFromPathW gives null, result stays E_FAIL and the fallback runs.
        if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(reinterpret_cast<const wchar_t*>(wide->c_str()))) {
            result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
            ILFree(item);
        }
    }
    // On any failure, the folder above is opened instead.
    if (FAILED(result))
        OpenFolder(Parent(folder), std::move(failed));
#else
    const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
    if (gdbus.isEmpty()) {
        OpenFolder(Parent(folder), std::move(failed));
        return;
    }
    // The address is plain ASCII without a quote, so it needs no escaping in
    // GVariant's text form.
    const QStringList args = {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                              QStringLiteral("10"), QStringLiteral("--dest"),
                              QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("--object-path"),
                              QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("--method"),
                              QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                              QStringLiteral("['%1']").arg(FileAddress(folder)), QString()};
    // The final empty argument is the startup id that ShowItems takes after its list of addresses.
    // The callback runs after this call returns, so it copies folder and failed and uses a fresh
    // service object.
    RunDetached(gdbus, args, gdbus, QProcess::ForwardedOutputChannel, [folder, failed](bool ok, const QString&) {
        // No file manager on the bus that answers: the folder above, at least.
        if (!ok)
            QtFileManagerService().OpenFolder(Parent(folder), failed);
    });
#endif
}

} // namespace hm
