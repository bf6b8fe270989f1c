#pragma once

#include <string>

namespace hm {

// path (the core's WTF-8) made absolute by GetFullPathNameW, which also
// turns / into \, and prefixed with \\?\ or \\?\UNC\, so that no length
// limit and no name rewriting applies. An errno value when it can't be.
int Win32LongPath(const std::string& path, std::u16string& out);

} // namespace hm
