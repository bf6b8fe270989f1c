#pragma once

#include "base/utf8_bytes.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>
#include <string_view>

#ifdef _WIN32
#include "base/wtf8.h"
#endif

namespace hm {

// UTF-8 text of the core (paths, settings values) as a QString, character for
// character. QString::fromStdString and QString::fromUtf8 drop a leading
// byte-order mark, which in a path or a stored value is a character like any
// other. Every text crossing from the core to Qt goes through here.
inline QString ExactFromUtf8(std::string_view utf8)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// A name's bytes as the user is shown them: well-formed UTF-8 as its text,
// every other byte as a mark such as \xFF. Only for showing: the entry keeps
// its bytes, and nothing shown is ever turned back into a path.
inline QString DisplayText(std::string_view bytes)
{
    // Nearly every name is well-formed: one decoding, no marks.
    const std::size_t valid = Utf8ValidPrefix(bytes);
    if (valid == bytes.size())
        return ExactFromUtf8(bytes);
    QString shown;
    shown.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t run = 0; // start of the well-formed run not yet appended
    std::size_t i = valid;
    while (i < bytes.size()) {
        const std::size_t length = Utf8SequenceLength(bytes, i);
        if (length != 0) {
            i += length;
            continue;
        }
        shown += ExactFromUtf8(bytes.substr(run, i - run));
        static constexpr char kHex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(bytes[i]);
        shown += QLatin1String("\\x");
        shown += QLatin1Char(kHex[byte >> 4]);
        shown += QLatin1Char(kHex[byte & 0x0F]);
        run = ++i;
    }
    shown += ExactFromUtf8(bytes.substr(run));
    return shown;
}

// A path Qt hands over (a dialog's answer, the program folder) as the core's
// bytes for it. On Windows a name is UTF-16 and the core spells it in WTF-8,
// exactly (QFile::encodeName would go through the ANSI code page and lose
// every character outside it); elsewhere a name is the file system's bytes,
// which QFile::encodeName gives back exactly.
inline std::string CorePath(const QString& path)
{
#ifdef _WIN32
    return Utf16ToWtf8(std::u16string_view(reinterpret_cast<const char16_t*>(path.utf16()),
                                           static_cast<std::size_t>(path.size())));
#else
    return QFile::encodeName(path).toStdString();
#endif
}

} // namespace hm
