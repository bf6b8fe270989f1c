#pragma once

#include "platform/filesystem.h"
#include "deletion/delete_mode.h"
#include "deletion/removal_paths.h"
#include "deletion/removal_texts.h"
#include "deletion/ticked_folders.h"
#include "base/path_tree.h"
#include "scan/protected_places.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

class JunkNames;
class TrashService;

// Combo1: 1 is "Delete directly", anything else the trash.
DeleteMode DeleteModeFromSetting(long long combo1);

// What DeleteFolder works with.
struct DeleteContext {
    DeleteMode mode = DeleteMode::ToTrash;
    TrashService* trash = nullptr;         // used with ToTrash
    bool zeroByteFilesCountAsEmpty = true; // Check1 at the moment of deletion
    // Regular files with these names don't count either; removing for good,
    // they go under the same proofs as a zero-byte file.
    std::shared_ptr<const JunkNames> junk;
    FileSystem* fileSystem = nullptr;      // the machine's own when null
    // Which folders inside the one being removed may go with it: only the
    // ticked entries of the result list may. Without it, none may.
    const TickedFolders* ticked = nullptr;
    // Called after the last check, right before the folder goes (tests act here).
    std::function<void(const std::string& folder)> beforeRemoval;
    // Called while a folder is removed for good, each time the removal goes on
    // into the next folder inside it (tests act here).
    std::function<void(const std::string& folder)> betweenFolders;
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
    std::string trashedAs = {}; // where in the trash it went, when known: TrashService::Result::Where()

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
// file on its way. Nothing goes once the folder no longer lies where its path
// says: while removing for good, the way up from the folder at hand to the
// root is looked at again every few hundred folders (and at least as often as
// the tree is deep), and right before the folder itself goes.
DeleteOutcome DeleteFolder(const std::string& path, const DeleteContext& context);

// One press of the delete button: deletes ticked folders in list order and
// collects why folders stayed.
class DeletionRun {
public:
    explicit DeletionRun(DeleteContext context) : context_(std::move(context)) {}

    // The folder of one ticked entry, given as its node in the ticked tree. An
    // entry inside a folder that already went is gone without a look at the disk.
    DeleteOutcome Remove(PathTree::Node node);
    // True when the folder is gone after this call; otherwise why is kept.
    bool Delete(PathTree::Node node);
    bool Delete(const std::string& path);
    // Whether the folder of an entry went with a folder above it (or itself)
    // in this run, told without a look at the disk.
    bool WentAlready(PathTree::Node node) { return InsideGone(context_.ticked->FolderOf(node)); }
    // For a folder whose deletion failed in a way Delete could not say.
    void AddStayed(std::string reason) { stayed_.push_back(std::move(reason)); }

    const std::vector<std::string>& Stayed() const { return stayed_; }

private:
    bool InsideGone(PathTree::Node folder);
    void MarkGone(PathTree::Node folder);

    DeleteContext context_;
    std::vector<std::string> stayed_;
    std::optional<PathSpeller> speller_;
    // Per folder: kGone when it or a folder above it went; otherwise the
    // count of removals when it was last seen not to be.
    static constexpr std::uint32_t kGone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> seen_;
    std::uint32_t removals_ = 1;
};

} // namespace hm
