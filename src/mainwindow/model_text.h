#pragma once

#include <QString>
#include <QStringDecoder>

#include <string_view>

namespace hm {

// UTF-8 text of the list model or the settings store as a QString, character
// for character. QString::fromStdString would drop a leading byte-order mark,
// which in a path is a character like any other.
inline QString ExactFromUtf8(std::string_view utf8)
{
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

} // namespace hm
