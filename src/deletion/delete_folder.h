#pragma once

#include "platform/filesystem.h"
#include "scan/protected_places.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

class TrashService;

// Path rules of deletion, written once for both path styles (PathStyle of
// platform/filesystem.h) so that the Windows rules stay tested on Linux.

// A path the deletion may act on: absolute on POSIX (begins with "/"); on
// Windows it holds a drive colon.
bool IsFullyQualified(std::string_view path, PathStyle style);

// True when the path holds no "." or ".." name and no empty name (apart from
// one trailing separator). Such a path would be rewritten on its way to the
// trash, and a rewritten path can name another folder.
bool IsPlainPath(std::string_view path, PathStyle style);

// The path without one trailing separator. A root ("/", "C:\") keeps it, since
// without it the path would name something else.
std::string WithoutTrailingSeparator(std::string_view path, PathStyle style);

// Why a folder stayed.
std::string NotFullyQualifiedText(std::string_view path);
std::string NotPlainText(std::string_view path);
std::string NotAFolderText(std::string_view path);
std::string BehindLinkText(std::string_view path);
std::string MountPointText(std::string_view path);
std::string HoldsMountText(std::string_view path, std::string_view mount);
std::string HoldsKeptText(std::string_view path, std::string_view kept);
std::string NoLongerEmptyText(std::string_view path);
std::string HeldOpenText(std::string_view path, std::string_view file);
std::string UnprovenText(std::string_view path, std::string_view file, std::string_view reason);
std::string TrashRefusedText(std::string_view path, std::string_view reason);
std::string PutBackText(std::string_view path);
std::string LeftInTrashText(std::string_view path, std::string_view where, std::string_view reason);
std::string ReplacedPutBackText(std::string_view path);
std::string ReplacedLeftInTrashText(std::string_view path, std::string_view where, std::string_view reason);
std::string NotRemovedText(std::string_view path, std::string_view reason);

enum class DeleteMode { ToTrash, Directly };

// Combo1: 1 is "Delete directly", anything else the trash.
DeleteMode DeleteModeFromSetting(long long combo1);

// What DeleteFolder works with.
// An isTicked for exactly these paths (as the results spell them, without a
// trailing separator), looked up without a copy of the asked path.
std::function<bool(std::string_view path)> TickedPaths(std::vector<std::string> paths);

struct DeleteContext {
    DeleteMode mode = DeleteMode::ToTrash;
    TrashService* trash = nullptr;         // used with ToTrash
    bool zeroByteFilesCountAsEmpty = true; // Check1 at the moment of deletion
    FileSystem* fileSystem = nullptr;      // the machine's own when null
    // Whether a folder inside the one being removed may go with it: only the
    // ticked entries of the result list may. Without it, none may.
    std::function<bool(std::string_view path)> isTicked;
    // Called after the last check, right before the folder goes (tests act here).
    std::function<void(const std::string& folder)> beforeRemoval;
    // Never entered: a folder in one stays, and so does a folder holding one.
    ProtectedPlaces protectedPlaces = ProtectedPlaces::ForThisUser();
};

struct DeleteOutcome {
    enum class Kind {
        Removed,     // it went, now
        AlreadyGone, // nothing by that name any more (removed outside, or with a folder above it)
        Stayed,      // it is still there; reason says why
    };
    Kind kind = Kind::Stayed;
    std::string reason;

    bool Gone() const { return kind != Kind::Stayed; }
};

// Checks one folder and removes it: to the trash, or for good with
// DeleteMode::Directly. The folder is reached one name at a time from the
// root without following any link, and everything after that works through
// the handles so reached. Before anything goes, its tree is judged again:
// it must hold nothing but folders (each a ticked entry) and, with the
// zero-byte rule, regular files of 0 bytes, and no mount point nor protected
// place; a folder in a protected place is never touched. For good, a
// zero-byte file goes only while no other program holds it open. In the
// trash, the moved folder is judged once more and put back when it gained a
// file on its way.
DeleteOutcome DeleteFolder(const std::string& path, const DeleteContext& context);

// One press of the delete button: deletes ticked folders in list order and
// collects why folders stayed.
class DeletionRun {
public:
    explicit DeletionRun(DeleteContext context) : context_(std::move(context)) {}

    // True when the folder is gone after this call.
    bool Delete(const std::string& path);
    // For a folder whose deletion failed in a way Delete could not say.
    void AddStayed(std::string reason) { stayed_.push_back(std::move(reason)); }

    const std::vector<std::string>& Stayed() const { return stayed_; }

private:
    DeleteContext context_;
    std::vector<std::string> stayed_;
};

// The reasons one per line, lines joined by a lone CR.
std::string StayedMessage(const std::vector<std::string>& reasons);

// The question asked before deleting for good; count is the number of ticked folders.
std::string DeleteDirectlyQuestion(std::size_t count);
// A count as the removal shows it: digits in groups of three, "11,744".
std::string GroupedCount(std::size_t count);

} // namespace hm
