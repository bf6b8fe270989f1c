#pragma once

#include <QString>
#include <QStringDecoder>

#include <string_view>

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

} // namespace hm
