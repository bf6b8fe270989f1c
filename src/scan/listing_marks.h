#pragma once

#include "platform/filesystem.h"

#include <cstdint>
#include <string_view>

namespace hm {

// The names other programs write at the top of what they keep, as a folder's
// listing shows them. Each is a folder, a file, or either (Any).
enum class Marker : std::uint8_t {
    // Folders.
    Cur, New, Tmp,            // a maildir
    Objects, Refs,            // git and OSTree repositories
    Global,                   // a PostgreSQL data folder
    MysqlFolder,              // a MySQL or MariaDB data folder
    Db,                       // a Subversion repository
    DriveC,                   // a Wine prefix
    Etc, Usr, Var,            // an operating system's root
    SvnFolder,                // a Subversion working copy
    Files,                    // a Flatpak or OSTree deployment
    // Files.
    Head,                     // a bare git repository
    PgVersion,                // PostgreSQL
    Ibdata1, MysqlIbd, AriaLogControl, AutoCnf, // MySQL and MariaDB
    Format,                   // Subversion
    SystemReg,                // Wine
    Config,                   // OSTree
    Deploy, Metadata,         // Flatpak
    GitModules,               // a git working tree with submodules
    // Either.
    DotGit,                   // .git: a folder, or a file in a worktree or submodule
    Count
};

// Which of the markers one listing holds. Noted for every entry, so it is
// made to reject an ordinary name with a look or two.
class ListingMarks {
public:
    void Note(std::string_view name, bool folder, PathStyle style);
    bool Has(Marker marker) const { return (marks_ >> static_cast<unsigned>(marker)) & 1u; }
    // Whether the listing holds any marker: most folders hold none, and no
    // store needs judging then.
    bool Any() const { return marks_ != 0; }

    // A marker's name, and what it must be.
    enum class Kind : std::uint8_t { Folder, File, Any };
    static std::string_view NameOf(Marker marker);
    static Kind KindOf(Marker marker);

private:
    std::uint32_t marks_ = 0;
};

static_assert(static_cast<unsigned>(Marker::Count) <= 32);

} // namespace hm
