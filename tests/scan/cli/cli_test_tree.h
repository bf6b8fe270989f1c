#pragma once

// A temporary folder tree made by a test, removed again at its end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace hm::testing {

class CliTestTree {
public:
    CliTestTree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-cli-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "cannot make a temporary folder";
        root_ = pattern;
    }
    ~CliTestTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    CliTestTree(const CliTestTree&) = delete;
    CliTestTree& operator=(const CliTestTree&) = delete;

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    void Folder(const std::string& relative) const { std::filesystem::create_directories(Path(relative)); }
    void File(const std::string& relative, const std::string& content = "data") const
    {
        std::ofstream(Path(relative), std::ios::binary) << content;
    }
    void Link(const std::string& relative, const std::string& target) const
    {
        std::filesystem::create_symlink(target, Path(relative));
    }

    // The tree both test programs judge:
    //   a/b/c           a chain of empty folders
    //   full/x.txt      data; full/e is empty
    //   mixed/sub/y     data below a folder with no file of its own
    //   zero/z          one zero-byte file
    //   .hidden         hidden and empty
    //   RECYCLER/inner  an ignored name with an empty folder inside
    //   haslink/l       a link to a folder: counts as a file
    //   "new\nline"     empty, with a newline in its name
    void MakeStandardTree() const
    {
        Folder("a/b/c");
        Folder("full/e");
        File("full/x.txt");
        Folder("mixed/sub");
        File("mixed/sub/y");
        Folder("zero");
        File("zero/z", "");
        Folder(".hidden");
        Folder("RECYCLER/inner");
        Folder("haslink");
        Link("haslink/l", "../a");
        Folder("new\nline");
    }

    // What the standard tree gives with the built-in options, in order.
    std::string StandardResult(char end) const
    {
        std::string text;
        for (const char* name : {".hidden", "a", "a/b", "a/b/c", "full/e", "new\nline", "RECYCLER/inner", "zero"}) {
            text += Path(name);
            text += end;
        }
        return text;
    }

private:
    std::string root_;
};

} // namespace hm::testing
