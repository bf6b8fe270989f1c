#pragma once

namespace hm {

// The file-system seam of the scan engine: how folders are opened and listed.
// The native implementation reads POSIX directories; tests wrap it to inject
// failures.
class FileSystem {
public:
    virtual ~FileSystem() = default;
};

// The machine's own file system.
FileSystem& NativeFileSystem();

} // namespace hm
