/*
 * Turns the core's bytes for a path into the QString that Qt opens it by. On Windows the bytes are
 * decoded from WTF-8 to UTF-16; elsewhere they go through QFile::decodeName.
 */
#include "platform/qt/qt_path.h"

#include <QByteArray>
#include <QFile>

#ifdef _WIN32
#include "base/wtf8.h"

#include <optional>
#endif

namespace hm {

QString QtPath(const std::string& path)
{
#ifdef _WIN32
    const std::optional<std::u16string> wide = Wtf8ToUtf16(path);
    // Bytes that aren't WTF-8 name nothing, so the result is empty.
    if (!wide)
        return {};
    return QString::fromUtf16(wide->data(), static_cast<qsizetype>(wide->size()));
#else
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
#endif
}

} // namespace hm
