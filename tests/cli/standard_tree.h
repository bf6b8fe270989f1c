#pragma once

// The tree both scanner test programs judge, and what it gives.

#include "fakes/temp_tree.h"

#include <string>

namespace hm::testing {

//   a/b/c           a chain of empty folders
//   full/x.txt      data; full/e is empty
//   mixed/sub/y     data below a folder with no file of its own
//   zero/z          one zero-byte file
//   .hidden         hidden and empty
//   RECYCLER/inner  an ignored name with an empty folder inside
//   haslink/l       a link to a folder: counts as a file
//   "new\nline"     empty, with a newline in its name
inline void MakeStandardTree(const TempTree& tree)
{
    tree.Folder("a/b/c");
    tree.Folder("full/e");
    tree.File("full/x.txt", "data");
    tree.File("mixed/sub/y", "data");
    tree.EmptyFile("zero/z");
    tree.Folder(".hidden");
    tree.Folder("RECYCLER/inner");
    tree.Link("haslink/l", "../a");
#ifndef _WIN32 // no line feed in a Windows name
    tree.Folder("new\nline");
#endif
}

// What the standard tree gives with the built-in options, in order, each
// path followed by end.
inline std::string StandardResult(const TempTree& tree, char end)
{
    std::string text;
#ifdef _WIN32
    for (const char* name : {".hidden", "a", "a/b", "a/b/c", "full/e", "RECYCLER/inner", "zero"}) {
#else
    for (const char* name : {".hidden", "a", "a/b", "a/b/c", "full/e", "new\nline", "RECYCLER/inner", "zero"}) {
#endif
        text += tree.Path(name);
        text += end;
    }
    return text;
}

} // namespace hm::testing
