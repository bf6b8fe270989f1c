// Helper of bench/trash_bench.sh: makes trees of empty folders and sends them
// to the trash through FreedesktopTrash (the home trash of $XDG_DATA_HOME).
//
// usage: trash_bench make  same|distinct COUNT ROOT   ROOT/pN/tmp or ROOT/pN/folder-N
//        trash_bench list  same|distinct COUNT ROOT   the paths, each ended by NUL
//        trash_bench trash same|distinct COUNT ROOT   trashes them; prints "moved N"

#include "platform/posix/freedesktop_trash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

std::string Parent(const std::string& root, long i)
{
    return root + "/p" + std::to_string(i);
}

std::string Name(bool same, long i)
{
    return same ? std::string("tmp") : "folder-" + std::to_string(i);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s make|list|trash same|distinct COUNT ROOT\n", argv[0]);
        return 2;
    }
    const std::string action = argv[1];
    const bool same = std::strcmp(argv[2], "same") == 0;
    const long count = std::strtol(argv[3], nullptr, 10);
    const std::string root = argv[4];

    if (action == "make") {
        if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) {
            std::perror(root.c_str());
            return 1;
        }
        for (long i = 0; i < count; ++i) {
            const std::string parent = Parent(root, i);
            const std::string folder = parent + "/" + Name(same, i);
            if ((::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) || ::mkdir(folder.c_str(), 0755) != 0) {
                std::perror(folder.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (action == "list") {
        for (long i = 0; i < count; ++i) {
            const std::string folder = Parent(root, i) + "/" + Name(same, i);
            std::fwrite(folder.c_str(), 1, folder.size() + 1, stdout);
        }
        return 0;
    }
    if (action == "trash") {
        hm::FreedesktopTrash trash;
        long moved = 0;
        for (long i = 0; i < count; ++i) {
            const hm::TrashService::Result result = trash.MoveToTrash(Parent(root, i) + "/" + Name(same, i));
            if (result.moved)
                ++moved;
            else if (moved == i)
                std::fprintf(stderr, "trash_bench: not moved: %s\n", result.reason.c_str());
        }
        std::printf("moved %ld\n", moved);
        return moved == count ? 0 : 1;
    }
    std::fprintf(stderr, "%s: unknown action %s\n", argv[0], action.c_str());
    return 2;
}
