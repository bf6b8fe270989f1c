#pragma once

#include "platform/filesystem.h"

#include <memory>
#include <string>
#include <string_view>

namespace hm {

// The user's trash. Moving a folder there must be undoable by the user.
class TrashService {
public:
    struct Result {
        bool moved = false;
        std::string reason; // the trash's own words when it refused
        // Where the folder lies now and the file that tells the trash where it
        // came from; empty where the trash can't say.
        std::string trashedPath;
        std::string infoPath;
        // Where a trash that can't say trashedPath (the recycle bin) keeps it
        // for putting back; empty elsewhere.
        std::string recycledAs = {};

        // Where the item lies in the trash, as a removal reports it (--json's
        // trashed_as) and EntryAt takes it back; empty where the trash can't say.
        const std::string& Where() const { return trashedPath.empty() ? recycledAs : trashedPath; }
    };

    virtual ~TrashService() = default;
    // Moves exactly the named file or folder (an absolute path) to the trash.
    virtual Result MoveToTrash(const std::string& path) = 0;
    // The same for the entry name inside the open folder parent, which the
    // caller reached without following a link; path is its full path, for the
    // trash's records. A trash that can only work by path moves path.
    virtual Result MoveToTrashAt(FileSystem::Handle parent, std::string_view name, const std::string& path)
    {
        (void)parent;
        (void)name;
        return MoveToTrash(path);
    }
    // The entry of an item this trash holds at where (a Result's Where(),
    // told by an earlier run), to put back. A where that is no place of this
    // trash gives an entry that IsOwnRecord refuses.
    virtual Result EntryAt(const std::string& where)
    {
        Result entry;
        entry.moved = true;
        entry.trashedPath = where;
        return entry;
    }
    // Moves a trashed entry back to name inside parent, only while nothing
    // stands there, and forgets its trash record. False, with a reason, when
    // it stays in the trash.
    virtual bool PutBackAt(const Result& entry, FileSystem::Handle parent, std::string_view name,
                           std::string& reason)
    {
        (void)entry;
        (void)parent;
        (void)name;
        reason = "this trash can't put entries back";
        return false;
    }
    // Whether entry is one this program moved to the trash from path, as the
    // trash's own record of it says; false, with a reason, for a record it
    // didn't write, which is then never acted on.
    virtual bool IsOwnRecord(const Result& entry, const std::string& path, std::string& reason)
    {
        (void)entry;
        (void)path;
        reason = "this trash keeps no record of who moved it there";
        return false;
    }
};

// The user's own trash on this system: on POSIX systems the freedesktop.org
// trash of platform/posix/freedesktop_trash.h, reading the environment when made.
std::unique_ptr<TrashService> UserTrash();

} // namespace hm
