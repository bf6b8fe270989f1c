#pragma once

#include "platform/filesystem.h"
#include "scan/scan_engine.h"

#include <functional>
#include <set>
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
std::string DoesNotExistText(std::string_view path);
std::string NotPlainText(std::string_view path);
std::string NoLongerEmptyText(std::string_view path);
std::string TrashRefusedText(std::string_view path, std::string_view reason);
std::string NotRemovedText(std::string_view path, std::string_view reason);

enum class DeleteMode { ToTrash, Directly };

// Combo1: 1 is "Delete directly", anything else the trash.
DeleteMode DeleteModeFromSetting(long long combo1);

// What DeleteFolder works with.
struct DeleteContext {
    DeleteMode mode = DeleteMode::ToTrash;
    TrashService* trash = nullptr;            // used with ToTrash
    bool zeroByteFilesCountAsEmpty = true;    // Check1 at the moment of deletion
    // Judges the folder's tree again right before it goes.
    std::function<TreeCheck(const std::string& path, bool zeroByteFilesCountAsEmpty)> checkTree;
    PathStyle style = PathStyle::Posix;
};

// Checks one folder path and removes the folder: to the trash, or for good
// with DeleteMode::Directly. Returns true only when the folder is gone;
// otherwise errorText says why it stayed. Checks, in order: fully qualified,
// exists as a folder (links are not folders; hidden folders count like any
// other), plain path, still empty.
bool DeleteFolder(const std::string& path, std::string& errorText, const DeleteContext& context);

// Removes an empty folder tree for good, bottom-up: folders, and with
// zeroByteFiles also regular files of 0 bytes. A file with content, a link or
// anything else stops the removal, and so does every failure; what was
// removed up to then was empty. Links are never followed.
struct DirectRemoval {
    enum class Outcome { Removed, NotEmpty, Failed };
    Outcome outcome = Outcome::Failed;
    std::string reason; // the system's words for Failed
};
DirectRemoval RemoveEmptyTree(const std::string& path, bool zeroByteFiles);

// One press of the delete button: remembers what went so that a folder that
// went with an earlier one counts as gone, and collects why folders stayed.
class DeletionRun {
public:
    explicit DeletionRun(DeleteContext context) : context_(std::move(context)) {}

    // True when the folder is gone after this call.
    bool Delete(const std::string& path);
    // For a folder whose deletion failed in a way Delete could not say.
    void AddStayed(std::string reason) { stayed_.push_back(std::move(reason)); }

    const std::vector<std::string>& Stayed() const { return stayed_; }

private:
    bool WentWithEarlier(const std::string& path) const;

    DeleteContext context_;
    std::set<std::string> gone_; // without trailing separator
    std::vector<std::string> stayed_;
};

// The reasons one per line, lines joined by a lone CR.
std::string StayedMessage(const std::vector<std::string>& reasons);

// The question asked before deleting for good; count is the number of ticked folders.
std::string DeleteDirectlyQuestion(std::size_t count);

} // namespace hm
