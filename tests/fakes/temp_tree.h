#pragma once

// A private folder tree for one test, made in its own temporary folder and
// removed at the end. Relative names are taken below the tree's root; the
// makers create missing parent folders and return the full path.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

#include <stdlib.h>

namespace hm::testing {

class TempTree {
public:
    TempTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        root_ = pattern;
    }
    ~TempTree()
    {
        // A test may have locked folders away; give them back so that
        // nothing is left behind.
        Unlock(root_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    std::string Folder(const std::string& relative) const
    {
        std::filesystem::create_directories(Path(relative));
        return Path(relative);
    }
    // A file with content; EmptyFile for one of zero bytes.
    std::string File(const std::string& relative, const std::string& content = "x") const
    {
        MakeParent(relative);
        std::ofstream(Path(relative), std::ios::binary) << content;
        return Path(relative);
    }
    std::string EmptyFile(const std::string& relative) const { return File(relative, {}); }
    std::string Link(const std::string& relative, const std::string& target) const
    {
        MakeParent(relative);
        std::filesystem::create_symlink(target, Path(relative));
        return Path(relative);
    }

private:
    void MakeParent(const std::string& relative) const
    {
        std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    }
    static void Unlock(const std::filesystem::path& folder)
    {
        std::error_code error;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (it->symlink_status(ignored).type() == std::filesystem::file_type::directory)
                Unlock(it->path());
        }
    }

    std::string root_;
};

// Whether anything, a dangling link included, is at path.
inline bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace hm::testing
