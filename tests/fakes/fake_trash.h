#pragma once

// A trash for core tests without Qt: it really moves a folder away (a rename
// into its own bin folder, as a trash on the same file system does), through
// the folder handle it is given, says where the folder went, can put it back,
// and refuses the paths it is told to, in the trash's own words.

#include "platform/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <stdio.h>
#include <string>
#include <vector>

namespace hm::fakes {

class RenamingTrash final : public TrashService {
public:
    explicit RenamingTrash(std::string bin) : bin_(std::move(bin)) {}

    Result MoveToTrash(const std::string& path) override { return Move(AT_FDCWD, path, path); }

    Result MoveToTrashAt(FileSystem::Handle parent, std::string_view name, const std::string& path) override
    {
        return Move(static_cast<int>(parent), std::string(name), path);
    }

    bool PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                   std::string& reason) override
    {
        putBack.push_back(entry.trashedPath);
        if (refusePutBack) {
            reason = "refused by the test";
            return false;
        }
        if (::renameat2(AT_FDCWD, entry.trashedPath.c_str(), static_cast<int>(parent), std::string(name).c_str(),
                        RENAME_NOREPLACE) != 0) {
            reason = std::strerror(errno);
            return false;
        }
        return true;
    }

    std::vector<std::string> requested;          // every path asked for, in order
    std::map<std::string, std::string> moved;    // original path -> where it went
    std::map<std::string, std::string> refusals; // path -> reason given
    std::vector<std::string> putBack;            // trashed paths asked to go back
    bool refusePutBack = false;
    std::function<void(const std::string& path)> afterMove; // acts right after a move

private:
    Result Move(int at, const std::string& name, const std::string& path)
    {
        requested.push_back(path);
        if (const auto refusal = refusals.find(path); refusal != refusals.end())
            return Result{false, refusal->second, {}, {}};
        const std::string target = bin_ + "/" + std::to_string(requested.size());
        if (::renameat(at, name.c_str(), AT_FDCWD, target.c_str()) != 0)
            return Result{false, std::strerror(errno), {}, {}};
        moved[path] = target;
        if (afterMove)
            afterMove(target);
        return Result{true, {}, target, {}};
    }

    std::string bin_;
};

} // namespace hm::fakes
