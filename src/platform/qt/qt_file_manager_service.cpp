#include "platform/qt/qt_file_manager_service.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef _WIN32
#include "base/wtf8.h"

#include <windows.h>
#include <shlobj.h>
#endif

namespace hm {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';

// Runs program with args; done hears whether it ended with status 0. Without
// a parent: a file manager that it waits for may outlive the window.
void Run(const QString& program, const QStringList& args, std::function<void(bool ok, const QString& why)> done)
{
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return; // the end of a running one comes with finished
        done(false, process->program() + QStringLiteral(" could not be started: ") + process->errorString());
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        const bool ok = status == QProcess::NormalExit && code == 0;
        done(ok, QStringLiteral("%1 ended with status %2").arg(process->program()).arg(code));
        process->deleteLater();
    });
    process->start(program, args);
}
#endif

} // namespace

std::string QtFileManagerService::Parent(const std::string& folder)
{
    std::string parent = folder;
    while (parent.size() > 1 && parent.back() == kSeparator)
        parent.pop_back();
    const std::size_t at = parent.rfind(kSeparator);
    if (at == std::string::npos)
        return parent;
#ifdef _WIN32
    if (at == 2 && parent[1] == ':')
        return parent.substr(0, 3); // C:\ holds C:\Data
#endif
    return at == 0 ? parent.substr(0, 1) : parent.substr(0, at);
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
    Run(opener, {FileAddress(folder)}, [failed](bool ok, const QString& why) {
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
        if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(reinterpret_cast<const wchar_t*>(wide->c_str()))) {
            result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
            ILFree(item);
        }
    }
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
    Run(gdbus, args, [folder, failed](bool ok, const QString&) {
        // No file manager on the bus that answers: the folder above, at least.
        if (!ok)
            QtFileManagerService().OpenFolder(Parent(folder), failed);
    });
#endif
}

} // namespace hm
