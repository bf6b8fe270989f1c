#pragma once

// A trash for core tests without Qt or GIO: it really moves a folder away (a
// rename into its own bin folder, as a trash on the same file system does),
// and refuses the paths it is told to, in the trash's own words.

#include "platform/trash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace hm::fakes {

class RenamingTrash final : public TrashService {
public:
    explicit RenamingTrash(std::string bin) : bin_(std::move(bin)) {}

    Result MoveToTrash(const std::string& path) override
    {
        requested.push_back(path);
        if (const auto refusal = refusals.find(path); refusal != refusals.end())
            return Result{false, refusal->second, {}, {}};
        const std::string target = bin_ + "/" + std::to_string(requested.size());
        if (std::rename(path.c_str(), target.c_str()) != 0)
            return Result{false, std::strerror(errno), {}, {}};
        moved[path] = target;
        return Result{true, {}, {}, {}};
    }

    std::vector<std::string> requested;          // every path asked for, in order
    std::map<std::string, std::string> moved;    // original path -> where it went
    std::map<std::string, std::string> refusals; // path -> reason given

private:
    std::string bin_;
};

} // namespace hm::fakes
