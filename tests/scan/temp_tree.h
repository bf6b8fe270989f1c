/*
 * Helpers for scan tests. TempTree gets a unique root from mkdtemp, builds folders, files of a
 * chosen size and symlinks under it, and deletes everything when it goes out of scope. Recorder is
 * a ScanListener that keeps each found folder path and each failure in arrival order, and can run
 * a hook per found folder.
 */
#pragma once

// A folder tree made by a test in its own temporary folder and removed again
// afterwards. Paths are relative to the tree's root.

#include "scan/scan_engine.h"
#include "scan/scan_listener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hm::testing {

class TempTree {
public:
    TempTree()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable
        // std::string passed through data(); a failure marks the test failed but does not stop it.
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-scan-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        root_ = pattern;
    }
    ~TempTree()
    {
        // The error_code overload keeps the destructor from throwing; a failed removal is dropped
        // without notice.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Copying is deleted so two objects never remove the same folder.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string operator/(const std::string& relative) const { return root_ + "/" + relative; }

    void Folder(const std::string& relative) const { std::filesystem::create_directories(*this / relative); }
    // Creates any missing parent folders first, then writes size bytes of 'x'; a size of 0 gives
    // an empty file.
    void File(const std::string& relative, std::size_t size = 1) const
    {
        std::filesystem::create_directories(std::filesystem::path(*this / relative).parent_path());
        std::ofstream out(*this / relative, std::ios::binary);
        out << std::string(size, 'x');
    }
    // The target is stored as given, so a relative target resolves against the link's own folder,
    // not against the tree root.
    void Link(const std::string& target, const std::string& relative) const
    {
        std::filesystem::create_directories(std::filesystem::path(*this / relative).parent_path());
        std::filesystem::create_symlink(target, *this / relative);
    }

private:
    std::string root_;
};

// Collects what a scan hands out.
class Recorder : public ScanListener {
public:
    void FolderFound(const std::string& path) override
    {
        found.push_back(path);
        if (onFound)
            onFound(path);
    }
    void ScanFailed(const ScanFailure& failure) override { failures.push_back(failure); }

    std::vector<std::string> found;
    std::vector<ScanFailure> failures;
    // When set, it runs after the path is pushed, so found already holds that path when the hook
    // sees it.
    std::function<void(const std::string&)> onFound;
};

} // namespace hm::testing
