/*
 * Gives each test its own folder under the system temp folder, made with a unique name when the
 * object is built and deleted with everything in it when the object goes. Paths are plain strings
 * joined under the root. Folder and File create what they name, parent folders included, and
 * return its full path, while Exists and Read work on any path.
 */
#pragma once

// A private folder tree for one test, made on the spot and removed at the end.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace hm::testing {

class TempTree {
public:
    TempTree()
    {
        // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer; on
        // success it holds the path of the created folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-deletion-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~TempTree()
    {
        std::error_code ignored;
        // Gives the owner full rights on the root before removing it, so remove_all can get in
        // even if a test took them away; errors go into ignored instead of being thrown.
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    // Not copyable, because two copies would each remove the same folder.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    // Joins with a slash and does no checks, so Path("a/b") is the root followed by /a/b.
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    std::string Folder(const std::string& relative) const
    {
        std::filesystem::create_directories(Path(relative));
        return Path(relative);
    }
    std::string File(const std::string& relative, const std::string& content = {}) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
        // The temporary stream writes and closes at the end of this statement, replacing any
        // existing file; empty content gives a zero-byte file.
        std::ofstream(Path(relative), std::ios::binary) << content;
        return Path(relative);
    }

    static bool Exists(const std::string& path)
    {
        struct stat st {};
        // lstat does not follow a symlink, so a link counts as existing even when its target is
        // gone.
        return ::lstat(path.c_str(), &st) == 0;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string root_;
};

} // namespace hm::testing
