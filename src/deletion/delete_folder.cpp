#include "deletion/delete_folder.h"

#include "deletion/tree_walk.h"
#include "deletion/way_up.h"
#include "platform/filesystem.h"
#include "base/quoted.h"
#include "platform/trash.h"
#include "scan/folder_on_disk.h"
#include "scan/folder_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace hm {

namespace {

using Handle = FileSystem::Handle;

enum class Reach { Reached, Gone, BehindLink, Failed, Protected };

// Which folder handle is, when the file system can tell; false otherwise.
bool Note(FileSystem& fs, Handle handle, std::vector<FolderIdentity>& way)
{
    FolderIdentity identity;
    if (fs.Identify(handle, identity) != 0)
        return false;
    way.push_back(identity);
    return true;
}

// Opens the folder that holds folder, one name at a time from its root,
// never following a link nor going into a protected place, and gives the
// folder's own name. way gets which folder each step passed, from the root
// down to the holder, or nothing where the file system can't tell.
Reach OpenHolder(FileSystem& fs, const std::string& folder, PathStyle style, const ProtectedPlaces& places,
                 OwnedHandle& holder, std::string& name, int& error, std::vector<FolderIdentity>& way,
                 Kept& place)
{
    std::string root;
    std::size_t at = 0;
    way.clear();
    if (!SplitRoot(folder, style, root, at)) {
        error = EINVAL;
        return Reach::Failed;
    }
    std::size_t last = folder.size();
    while (last > at && !IsSeparator(folder[last - 1], style))
        --last;
    name.assign(folder, last);
    if (name.empty()) {
        error = EINVAL;
        return Reach::Failed;
    }

    if ((error = fs.OpenFolder(root, /*followLink=*/false, holder.out())) != 0)
        return error == ENOENT ? Reach::Gone : Reach::Failed;
    bool identified = Note(fs, holder.get(), way);
    // Whether the name starting at nameAt, inside the folder open as holder, is
    // a protected place. The folder's path is the part of folder before it.
    // On the way only places kept whole count; the folder itself may not be
    // one kept itself either, nor lie in a store.
    const std::size_t rootLength = at;
    const auto protectedIn = [&](std::size_t nameAt, std::string_view step, bool last) {
        const std::size_t parentLength = nameAt == rootLength ? rootLength : nameAt - 1;
        FolderOnDisk parent(fs, holder.get(), std::string_view(folder).substr(0, parentLength));
        place = places.PlaceOf(step, style, parent);
        if (place && !place.wholeTree && !last)
            place = {};
        if (!place && last) {
            if (const ProtectedPlace store = ProtectedPlaces::StoreOf(style, parent); store != ProtectedPlace::None)
                place = Kept{store};
        }
        return bool(place);
    };
    // Name by name, as far as the path goes: a folder gone high up ends the
    // way at once, however long the rest.
    std::string step;
    while (at < last) {
        std::size_t end = at;
        while (end < last && !IsSeparator(folder[end], style))
            ++end;
        step.assign(folder, at, end - at);
        if (protectedIn(at, step, false))
            return Reach::Protected;
        at = end + 1;
        Handle next = FileSystem::kNoHandle;
        error = fs.OpenSubfolder(holder.get(), step, next);
        if (error == ENOTDIR) {
            // A link to a folder is refused this way too: tell it from a file.
            EntryInfo info;
            if (fs.Inspect(holder.get(), step, info) == 0 && info.type == EntryType::Link)
                error = ELOOP;
        }
        if (error == ELOOP)
            return Reach::BehindLink;
        if (error == ENOENT || error == ENOTDIR)
            return Reach::Gone;
        if (error != 0)
            return Reach::Failed;
        holder.Reset(next);
        identified = identified && Note(fs, holder.get(), way);
    }
    if (!identified)
        way.clear();
    return protectedIn(last, name, true) ? Reach::Protected : Reach::Reached;
}

} // namespace

DeleteMode DeleteModeFromSetting(long long combo1)
{
    return combo1 == 1 ? DeleteMode::Directly : DeleteMode::ToTrash;
}

namespace {

DeleteOutcome Stay(std::string reason)
{
    return DeleteOutcome{DeleteOutcome::Kind::Stayed, std::move(reason)};
}

// What went to the trash, judged once more where it lies now. The move takes
// whatever has the name by then: a file or link put in the folder's place, or
// another folder, goes back; so does the folder when a file slipped into it
// between the last check and the move. judged is null when the folder's
// identity could not be told.
DeleteOutcome CheckTrashed(FileSystem& fs, PathStyle style, const std::string& path,
                           const TrashService::Result& moved, TrashService& trash, Handle holder,
                           const std::string& name, const TreeWalk::Rules& rules, const FolderIdentity* judged)
{
    const auto putBack = [&](bool replaced) {
        std::string why;
        if (trash.PutBackAt(moved, holder, name, why))
            return Stay(replaced ? ReplacedPutBackText(path) : PutBackText(path));
        return Stay(replaced ? ReplacedLeftInTrashText(path, moved.trashedPath, why)
                             : LeftInTrashText(path, moved.trashedPath, why));
    };
    OwnedHandle copy(fs);
    FolderIdentity identity;
    if (const int error = fs.OpenFolder(moved.trashedPath, /*followLink=*/false, copy.out()); error != 0) {
        if (IsLinkError(error))
            return putBack(/*replaced=*/true);
        // A copy that can't be looked at is not put back on a guess.
        return DeleteOutcome{DeleteOutcome::Kind::Removed, {}, moved.trashedPath};
    }
    if (fs.Identify(copy.get(), identity) == 0 && judged && !identity.SameFolder(*judged))
        return putBack(/*replaced=*/true);
    TreeWalk walk(fs, style, rules);
    if (walk.Run(moved.trashedPath, copy.release(), identity).empty())
        return DeleteOutcome{DeleteOutcome::Kind::Removed, {}, moved.trashedPath};
    return putBack(/*replaced=*/false);
}

// DeleteFolder, with the folder's node among the ticked ones where the caller
// knows it.
DeleteOutcome DeleteFolderAt(const std::string& path, PathTree::Node node, const DeleteContext& context)
{
    FileSystem& fs = context.fileSystem ? *context.fileSystem : NativeFileSystem();
    const PathStyle style = fs.Style();
    if (!IsFullyQualified(path, style))
        return Stay(NotFullyQualifiedText(path));
    if (!IsPlainPath(path, style))
        return Stay(NotPlainText(path));
    const std::string folder = WithoutTrailingSeparator(path, style);
    if (IsRoot(folder, style))
        return Stay(NotRemovedText(path, "a root folder is never removed"));
    if (node == PathTree::kNone && context.ticked)
        node = context.ticked->Find(folder);

    OwnedHandle holder(fs);
    std::string name;
    std::vector<FolderIdentity> way;
    int error = 0;
    Kept place;
    switch (OpenHolder(fs, folder, style, context.protectedPlaces, holder, name, error, way, place)) {
    case Reach::Reached:
        break;
    case Reach::Protected:
        return Stay(place.wholeTree ? InsideProtectedText(path, place.place) : IsProtectedText(path, place.place));
    case Reach::Gone:
        return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
    case Reach::BehindLink:
        return Stay(BehindLinkText(path));
    case Reach::Failed:
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    }

    OwnedHandle self(fs);
    if ((error = fs.OpenSubfolder(holder.get(), name, self.out())) != 0) {
        if (error == ENOENT)
            return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
        if (IsLinkError(error))
            return Stay(NotAFolderText(path));
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    }
    FolderIdentity identity;
    error = fs.Identify(self.get(), identity);
    if (error != 0 && error != ENOSYS)
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    const bool identified = error == 0;
    if (identity.mountRoot)
        return Stay(MountPointText(path));

    TreeWalk::Rules rules;
    rules.zeroByteFiles = context.zeroByteFilesCountAsEmpty;
    rules.junk = context.junk.get();
    rules.ticked = context.ticked;
    rules.places = &context.protectedPlaces;
    {
        TreeWalk check(fs, style, rules);
        if (std::string why = check.Run(folder, self.release(), identity, node); !why.empty())
            return Stay(std::move(why));
    }
    if (context.beforeRemoval)
        context.beforeRemoval(folder);
    // What goes must still lie where its path says, below the root it was found in.
    const auto holderMoved = [&] {
        const int moved = HolderInPlace(fs, holder.get(), way);
        if (moved == kMoved || moved == ENOENT)
            return Stay(MovedText(path));
        return moved != 0 ? Stay(NotRemovedText(path, fs.DescribeError(moved))) : DeleteOutcome{};
    };

    if (context.mode == DeleteMode::Directly) {
        // Through the folder reached above, checked to be the one judged.
        FolderIdentity now;
        if ((error = fs.OpenSubfolder(holder.get(), name, self.out())) != 0)
            return error == ENOENT ? DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}}
                                   : Stay(IsLinkError(error) ? NotAFolderText(path)
                                                             : NotRemovedText(path, fs.DescribeError(error)));
        if (fs.Identify(self.get(), now) == 0 && !now.SameFolder(identity))
            return Stay(NoLongerEmptyText(path));
        rules.remove = true;
        rules.way = &way;
        rules.betweenFolders = &context.betweenFolders;
        {
            TreeWalk removal(fs, style, rules);
            if (std::string why = removal.Run(folder, self.release(), identity, node); !why.empty())
                return Stay(std::move(why));
        }
        if (DeleteOutcome moved = holderMoved(); !moved.reason.empty())
            return moved;
        error = fs.RemoveEmptySubfolder(holder.get(), name);
        if (error == 0)
            return DeleteOutcome{DeleteOutcome::Kind::Removed, {}};
        if (error == ENOENT)
            return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
        if (error == ENOTEMPTY || error == EEXIST || IsLinkError(error))
            return Stay(NoLongerEmptyText(path));
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    }

    if (!context.trash)
        return Stay(TrashRefusedText(path, "no trash is available"));
    if (DeleteOutcome moved = holderMoved(); !moved.reason.empty())
        return moved;
    const TrashService::Result moved = context.trash->MoveToTrashAt(holder.get(), name, folder);
    if (!moved.moved)
        return Stay(TrashRefusedText(path, moved.reason.empty() ? "the trash refused it" : moved.reason));
    // A trash that tells only where it keeps the item for putting back (the
    // recycle bin's $R... item) is taken at its word: the copy isn't judged.
    if (moved.trashedPath.empty())
        return DeleteOutcome{DeleteOutcome::Kind::Removed, {}, moved.Where()};
    // In the trash any folder may go with it; a protected place that slipped in may not.
    rules.everyFolder = true;
    return CheckTrashed(fs, style, path, moved, *context.trash, holder.get(), name, rules,
                        identified ? &identity : nullptr);
}

} // namespace

DeleteOutcome DeleteFolder(const std::string& path, const DeleteContext& context)
{
    return DeleteFolderAt(path, PathTree::kNone, context);
}

DeleteOutcome DeletionRun::Remove(PathTree::Node node)
{
    const PathTree::Node folder = context_.ticked->FolderOf(node);
    if (InsideGone(folder))
        return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
    if (!speller_)
        speller_.emplace(context_.ticked->Tree());
    DeleteOutcome outcome = DeleteFolderAt(speller_->Spell(node), folder, context_);
    if (outcome.Gone())
        MarkGone(folder);
    return outcome;
}

bool DeletionRun::Delete(PathTree::Node node)
{
    DeleteOutcome outcome = Remove(node);
    if (outcome.Gone())
        return true;
    stayed_.push_back(std::move(outcome.reason));
    return false;
}

bool DeletionRun::Delete(const std::string& path)
{
    DeleteOutcome outcome = DeleteFolder(path, context_);
    if (outcome.Gone())
        return true;
    stayed_.push_back(std::move(outcome.reason));
    return false;
}

// Whether a folder at or above node went already, looked up from node to the
// first folder whose answer is known; the answers on the way are kept. A
// "no" holds until the next removal.
bool DeletionRun::InsideGone(PathTree::Node folder)
{
    const TickedFolders& folders = *context_.ticked;
    if (seen_.size() < folders.Tree().Size())
        seen_.resize(folders.Tree().Size(), 0);
    PathTree::Node at = folder;
    while (at != PathTree::kNone && seen_[at] != kGone && seen_[at] != removals_)
        at = folders.ParentOf(at);
    const std::uint32_t answer = at != PathTree::kNone && seen_[at] == kGone ? kGone : removals_;
    for (PathTree::Node on = folder; on != at; on = folders.ParentOf(on))
        seen_[on] = answer;
    return answer == kGone;
}

void DeletionRun::MarkGone(PathTree::Node folder)
{
    seen_[folder] = kGone;
    if (++removals_ == kGone)
        removals_ = 1;
}

} // namespace hm
