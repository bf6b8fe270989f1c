#pragma once

#include <QString>

#include <string>

namespace hm {

// The core's bytes for a path as the name Qt opens it by (the reverse of
// CorePath in platform/qt/utf8_text.h); empty when they name nothing Windows
// could spell.
QString QtPath(const std::string& path);

} // namespace hm
