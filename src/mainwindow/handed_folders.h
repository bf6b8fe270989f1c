#pragma once

#include "platform/filesystem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// The folders a start of the program was given (by a file manager's "Open
// With", by the shell), and whether it was told to scan them at once. A start
// that finds the window already open hands these to it.
struct HandedFolders {
    // As the folder picker would answer: absolute, without a trailing
    // separator except for a root; the bytes given, never converted.
    std::vector<std::string> folders;
    bool scan = false;
};

// The arguments the toolkit left (without the program's name): --scan, and
// every other argument that doesn't begin with '-' (or every one after "--")
// names a folder. A relative one is taken from workingFolder.
HandedFolders HandedFoldersFromArguments(const std::vector<std::string>& args, const std::string& workingFolder,
                                         PathStyle style);

// path made absolute from workingFolder, repeated separators and "." steps
// dropped, without a trailing separator except for a root. ".." is kept: a
// link on the way makes it mean something other than the folder above.
std::string AbsoluteFolder(const std::string& path, const std::string& workingFolder, PathStyle style);

// As one message between two starts, and back; nothing for a message that is
// not one of these.
std::string EncodeHandedFolders(const HandedFolders& handed);
std::optional<HandedFolders> DecodeHandedFolders(std::string_view message);

} // namespace hm
