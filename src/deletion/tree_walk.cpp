/*
 * Walks a folder tree depth first, with a stack of frames that each hold an open handle, the
 * folder's path length and the subfolders still to visit. Run alternates two steps: Enter opens
 * the next subfolder and Reads it, and Leave pops a finished frame. With remove, Leave also
 * deletes that emptied folder from its parent, so folders go bottom up. Read lists through
 * Collector, which judges each entry with EntryVerdict; with remove, zero-byte and junk files are
 * deleted. Without remove nothing is deleted, and the first reason found is kept while the walk
 * goes on.
 */
#include "deletion/tree_walk.h"

#include "deletion/removal_texts.h"
#include "deletion/way_up.h"
#include "scan/folder_on_disk.h"
#include "scan/folder_rules.h"
#include "scan/protected_places.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace hm {

// A folder of the walk, as the protected places ask about it.
class TreeWalk::FrameParent final : public ParentFolder {
public:
    // Holds a reference to a frame. Each use here builds it and drops it before the walk pushes or
    // pops a frame.
    FrameParent(const TreeWalk& walk, const Frame& frame) : walk_(walk), frame_(frame) {}
    bool IsMountRoot() override { return frame_.identity.mountRoot; }
    bool Holds(Marker marker) override { return frame_.marks.Has(marker); }
    bool HoldsAt(std::initializer_list<std::string_view> path) override
    {
        return HoldsAtThrough(walk_.fs_, frame_.handle, path);
    }
    bool ReadFile(std::string_view name, std::string& content) override
    {
        return ReadFileThrough(walk_.fs_, frame_.handle, name, content);
    }
    std::string PathOf(std::string_view name) override
    {
        // path_ may already hold a child's path, so it is first cut to this frame's length.
        if (name.empty())
            return walk_.path_.substr(0, frame_.pathLength);
        return walk_.path_.substr(0, frame_.pathLength) + walk_.separator_ + std::string(name);
    }

private:
    const TreeWalk& walk_;
    const Frame& frame_;
};

class TreeWalk::Collector final : public FolderEntryVisitor {
public:
    Collector(TreeWalk& walk, Frame& frame) : walk_(walk), frame_(frame) {}

    void Entry(const FolderEntry& entry) override
    {
        // Once a reason is found, later entries are passed over, and the first reason stands.
        if (!why.empty())
            return;
        EntryType type = entry.type;
        bool sizeKnown = entry.sizeKnown;
        std::uint64_t size = entry.size;
        // Entries the listing could not type, and regular files of unknown size, are looked up by
        // name. An entry gone meanwhile is ignored.
        if (type == EntryType::Unknown || (type == EntryType::RegularFile && !sizeKnown)) {
            EntryInfo info;
            const int error = walk_.fs_.Inspect(frame_.handle, entry.name, info);
            if (error == ENOENT)
                return; // gone since it was listed
            if (error != 0) {
                why = NotRemovedText(walk_.base_, walk_.fs_.DescribeError(error));
                return;
            }
            type = info.type;
            size = info.size;
            sizeKnown = true;
        }
        const EntryVerdict::Kind kind = walk_.verdict_.Of(entry.name, type, sizeKnown, size);
        // Every entry is noted, folder or not, so that Read can later spot another program's store
        // by its markers.
        frame_.marks.Note(entry.name, kind == EntryVerdict::Kind::Folder, walk_.style_);
        switch (kind) {
        case EntryVerdict::Kind::Folder:
            frame_.folders.emplace_back(entry.name);
            return;
        case EntryVerdict::Kind::Placeholder:
            why = HoldsProtectedText(walk_.base_, walk_.path_ + walk_.separator_ + std::string(entry.name),
                                     ProtectedPlace::Placeholder);
            return;
        case EntryVerdict::Kind::Junk:
            // Junk and zero-byte files are gathered for deletion only with remove; a check just
            // lets them pass.
            if (walk_.rules_.remove)
                junk.emplace_back(entry.name);
            return;
        case EntryVerdict::Kind::ZeroByte:
            if (walk_.rules_.remove)
                files.emplace_back(entry.name);
            return;
        case EntryVerdict::Kind::SizeUnknown: // looked up above, so never here
        case EntryVerdict::Kind::NotRegular:
        case EntryVerdict::Kind::Data:
            break;
        }
        // A file with data, or an entry that is not a regular file, means the tree no longer
        // qualifies.
        why = NoLongerEmptyText(walk_.base_);
    }

    std::string why;
    std::vector<std::string> files;
    std::vector<std::string> junk;

private:
    TreeWalk& walk_;
    Frame& frame_;
};

TreeWalk::TreeWalk(FileSystem& fs, PathStyle style, const Rules& rules)
    : fs_(fs), style_(style), separator_(Separator(style)), rules_(rules),
      verdict_(EntryVerdict::Rules{style, rules.junk, rules.zeroByteFiles})
{
}

TreeWalk::~TreeWalk()
{
    // Run may return early with frames left; their handles are closed here.
    for (Frame& frame : frames_)
        Close(frame.handle);
}

// Walks the folder at path whose open handle is top (taken over); node is
// its place among the ticked folders. Empty when the tree qualifies (and,
// with remove, is now empty); otherwise why not.
std::string TreeWalk::Run(const std::string& path, Handle top, const FolderIdentity& topIdentity,
                          PathTree::Node node)
{
    base_ = path;
    top_ = topIdentity;
    path_ = path;
    // Watching the way up needs removal and a way from the root. topPath_ is used only when the
    // system could tell the top folder's path.
    checking_ = rules_.remove && rules_.way && !rules_.way->empty();
    topPathKnown_ = checking_ && fs_.FolderPathNow(top, topPath_) == 0;
    frames_.push_back(Frame{top, topIdentity, {}, 0, path_.size(), {}, node, {}, {}});
    if (std::string why = Read(frames_.back()); !why.empty())
        return why;
    // A frame with no folders left is left, and with remove it is deleted; otherwise its next
    // folder is entered. Folders therefore go bottom up.
    while (!frames_.empty()) {
        if (frames_.back().next == frames_.back().folders.size()) {
            if (std::string why = Leave(); !why.empty())
                return why;
            continue;
        }
        if (std::string why = Enter(); !why.empty())
            return why;
    }
    // Empty after a full walk with remove; in a check, it holds the first kept reason, if any.
    return kept_;
}

void TreeWalk::Close(Handle& handle)
{
    if (handle != FileSystem::kNoHandle)
        fs_.CloseFolder(handle);
    // kNoHandle afterwards marks the handle closed, which Leave relies on to reopen a parent.
    handle = FileSystem::kNoHandle;
}

// The way up from the newest frame still leads through every frame and
// then the way from the root, when it is time to look again.
std::string TreeWalk::LookAgainWhenDue()
{
    if (!checking_)
        return {};
    const std::size_t depth = frames_.size() + rules_.way->size();
    // A look costs about depth lookups. It waits for kLookAgainAfter steps and for the steps to
    // reach half the depth: with a depth of 40, at least 20 steps.
    if (++steps_ < kLookAgainAfter || 2 * steps_ < depth)
        return {};
    steps_ = 0;
    const std::vector<FolderIdentity>& way = *rules_.way;
    const std::size_t inside = frames_.size() - 1;
    const int error = WayUp(fs_).Check(frames_.back().handle, inside + way.size(),
                                       [&](std::size_t i) -> const FolderIdentity& {
                                           // i counts upward from the newest frame's parent. With
                                           // inside 2, i = 0 and i = 1 give frames 1 and 0, then i
                                           // = 2 gives the way's last entry, the one nearest the
                                           // top.
                                           return i < inside ? frames_[inside - 1 - i].identity
                                                             : way[way.size() - 1 - (i - inside)];
                                       });
    if (error == kMoved || error == ENOENT)
        return MovedText(base_);
    return error != 0 ? NotRemovedText(base_, fs_.DescribeError(error)) : std::string();
}

// Right before a folder goes out of parent: parent still lies where the
// walk reached it, below the root. The system's own path of its open
// handle says so in one look, without a walk from the root. A path too
// long to be asked for, or a file system that can't tell, leaves the
// look up the way, folder by folder, now and then (LookAgainWhenDue).
std::string TreeWalk::ProveWayUp(const Frame& parent)
{
    if (!checking_)
        return {};
    // inside is how much of parent's path lies below base_; min keeps it from wrapping for the top
    // frame.
    const std::size_t inside = parent.pathLength - std::min(parent.pathLength, base_.size());
    if (!topPathKnown_ || topPath_.size() + inside > kLongestPathAsked)
        return LookAgainWhenDue();
    expected_.assign(topPath_);
    // The expected path is the top's system path plus that tail of path_. With base "/h/x" told as
    // "/srv/h/x", parent "/h/x/a" gives "/srv/h/x/a".
    expected_.append(path_, parent.pathLength - inside, inside);
    const int error = fs_.FolderPathNow(parent.handle, now_);
    if (error == 0 && now_ != expected_)
        return MovedText(base_);
    // A path that differs proves a move; a failed ask falls back to the folder-by-folder look.
    return error == 0 ? std::string() : LookAgainWhenDue();
}

std::string TreeWalk::Enter()
{
    Frame& frame = frames_.back();
    // next advances before the name is moved out, so the emptied string is never read again.
    std::string name = std::move(frame.folders[frame.next++]);
    path_.resize(frame.pathLength);
    path_ += separator_;
    path_ += name;
    std::vector<std::string> below; // the submodule paths inside the child
    if (rules_.places) {
        FrameParent parent(*this, frame);
        Kept kept = rules_.places->PlaceOf(name, style_, parent);
        // Submodule paths use '/'. One equal to name keeps the child. One starting with name and
        // '/' is passed down as its rest, so "lib/x" seen at "lib" becomes "x".
        for (const std::string& submodule : frame.submodules) {
            if (!kept && SameName(submodule, name))
                kept = Kept{ProtectedPlace::Submodule};
            else if (submodule.size() > name.size() && submodule[name.size()] == '/' &&
                     SameName(std::string_view(submodule).substr(0, name.size()), name))
                below.push_back(submodule.substr(name.size() + 1));
        }
        // In a check, Keep returns empty; next is already past this child, so the walk skips it.
        if (kept) {
            // Never entered, not even to look.
            return Keep(HoldsProtectedText(base_, path_, kept.place));
        }
    }
    PathTree::Node node = PathTree::kNone;
    // Unless every folder may go, the child must itself be ticked, found by name under the frame's
    // ticked folder. A frame outside the ticked tree leaves node kNone, which is never ticked.
    if (!rules_.everyFolder) {
        const TickedFolders* ticked = rules_.ticked;
        if (ticked && frame.node != PathTree::kNone)
            node = ticked->Child(frame.node, name);
        if (!ticked || !ticked->Ticked(node)) {
            // A check goes on inside, so that a file anywhere is named first.
            if (rules_.remove)
                return HoldsKeptText(base_, path_);
            if (kept_.empty())
                kept_ = HoldsKeptText(base_, path_);
        }
    }
    // The callback sees each child's path just before it is opened, and only when removing.
    if (rules_.remove && rules_.betweenFolders && *rules_.betweenFolders)
        (*rules_.betweenFolders)(path_);

    Handle child = FileSystem::kNoHandle;
    if (const int error = fs_.OpenSubfolder(frame.handle, name, child)) {
        // A child gone since the listing is skipped. A link in its place means the tree changed.
        if (error == ENOENT)
            return {}; // gone meanwhile: nothing to judge or remove
        if (IsLinkError(error))
            return NoLongerEmptyText(base_);
        return NotRemovedText(base_, fs_.DescribeError(error));
    }
    FolderIdentity identity;
    const int error = fs_.Identify(child, identity);
    // A folder on another mount is never entered.
    if (error == 0 && CrossesMount(identity)) {
        fs_.CloseFolder(child);
        return HoldsMountText(base_, path_);
    }
    // A file system that cannot identify folders (ENOSYS) is tolerated with a default identity.
    if (error != 0 && error != ENOSYS) {
        fs_.CloseFolder(child);
        return NotRemovedText(base_, fs_.DescribeError(error));
    }
    frames_.push_back(Frame{child, identity, {}, 0, path_.size(), std::move(name), node, {}, std::move(below)});
    // Only the kHandlesKept newest frames keep a handle open; Leave reopens the closed ones.
    if (frames_.size() > kHandlesKept)
        Close(frames_[frames_.size() - 1 - kHandlesKept].handle);
    // Before anything in it goes.
    if (std::string why = LookAgainWhenDue(); !why.empty())
        return why;
    return Read(frames_.back());
}

std::string TreeWalk::Leave()
{
    Frame done = std::move(frames_.back());
    frames_.pop_back();
    // The top folder itself is only closed here, never removed.
    if (frames_.empty()) {
        Close(done.handle);
        return {};
    }
    Frame& parent = frames_.back();
    // A parent closed to save handles is reopened from the child. It is accepted only if it is the
    // same folder as when it was entered; otherwise the tree has moved.
    if (parent.handle == FileSystem::kNoHandle) {
        Handle up = FileSystem::kNoHandle;
        int error = fs_.OpenParent(done.handle, up);
        FolderIdentity identity;
        if (error == 0)
            error = fs_.Identify(up, identity);
        if (error != 0 || !identity.SameFolder(parent.identity)) {
            if (up != FileSystem::kNoHandle)
                fs_.CloseFolder(up);
            Close(done.handle);
            return error != 0 ? NotRemovedText(base_, fs_.DescribeError(error)) : MovedText(base_);
        }
        parent.handle = up;
    }
    Close(done.handle);
    path_.resize(parent.pathLength);
    if (rules_.remove) {
        // The parent's place is proven before anything is removed out of it.
        if (std::string why = ProveWayUp(parent); !why.empty())
            return why;
        const int error = fs_.RemoveEmptySubfolder(parent.handle, done.name);
        // ENOTEMPTY or EEXIST (either may report a non-empty folder), or a link, means something
        // appeared. ENOENT means the folder is already gone, which is accepted.
        if (error == ENOTEMPTY || error == EEXIST || IsLinkError(error))
            return NoLongerEmptyText(base_);
        if (error != 0 && error != ENOENT)
            return NotRemovedText(base_, fs_.DescribeError(error));
    }
    return {};
}

bool TreeWalk::CrossesMount(const FolderIdentity& identity) const
{
    // A mountId of 0 means unknown, so ids are compared only when both are known.
    if (identity.mountRoot || identity.device != top_.device)
        return true;
    return identity.mountId != 0 && top_.mountId != 0 && identity.mountId != top_.mountId;
}

// Whether two names are one on this file system.
bool TreeWalk::SameName(std::string_view a, std::string_view b) const
{
    return style_ == PathStyle::Windows ? EqualsIgnoringCase(a, b) : a == b;
}

// A folder that may not go: removal stops; a check goes on, to name a
// file anywhere first.
std::string TreeWalk::Keep(std::string why)
{
    if (rules_.remove)
        return why;
    if (kept_.empty())
        kept_ = std::move(why);
    return {};
}

// Lists one folder: subfolders are kept for later, everything else is
// judged (and with remove, zero-byte files go).
std::string TreeWalk::Read(Frame& frame)
{
    Collector collector(*this, frame);
    if (const int error = fs_.ListFolder(frame.handle, collector))
        return NotRemovedText(base_, fs_.DescribeError(error));
    if (!collector.why.empty())
        return collector.why;
    if (rules_.places) {
        FrameParent self(*this, frame);
        // The store test runs only when the listing noted some marker.
        if (const ProtectedPlace store =
                frame.marks.Any() ? ProtectedPlaces::StoreOf(style_, self) : ProtectedPlace::None;
            store != ProtectedPlace::None) {
            // Another program's store: nothing in it is touched.
            frame.folders.clear();
            // Clearing the lists keeps the walk out of the store and leaves its files in place.
            collector.files.clear();
            collector.junk.clear();
            // For the top frame, the folder being removed is itself the store; deeper down, the
            // store is held inside it.
            return Keep(frames_.size() == 1 ? IsProtectedText(base_, store)
                                            : HoldsProtectedText(base_, path_, store));
        }
        if (frame.marks.Has(Marker::GitModules)) {
            std::vector<std::string> named = ProtectedPlaces::SubmodulePaths(self);
            frame.submodules.insert(frame.submodules.end(), named.begin(), named.end());
        }
    }
    const std::size_t zeroByte = collector.files.size();
    // Zero-byte files go first, then junk, through one index over both lists. The lists are filled
    // only with remove.
    for (std::size_t i = 0; i < zeroByte + collector.junk.size(); ++i) {
        const bool junk = i >= zeroByte;
        const std::string& file = junk ? collector.junk[i - zeroByte] : collector.files[i];
        const FileRemoval removal =
            junk ? fs_.RemoveJunkFile(frame.handle, file) : fs_.RemoveZeroByteFile(frame.handle, file);
        const std::string filePath = path_ + separator_ + file;
        switch (removal.outcome) {
        // A file removed or already gone lets the walk go on; any other outcome stops it with its
        // reason.
        case FileRemoval::Outcome::Removed:
        case FileRemoval::Outcome::Gone:
            break;
        case FileRemoval::Outcome::HasContent:
        case FileRemoval::Outcome::NotRegular:
            return NoLongerEmptyText(base_);
        case FileRemoval::Outcome::HeldOpen:
            return HeldOpenText(base_, filePath);
        case FileRemoval::Outcome::OpenedMeanwhile:
            return OpenedText(base_, filePath);
        case FileRemoval::Outcome::Unproven:
            return UnprovenText(base_, filePath, fs_.DescribeError(removal.error));
        case FileRemoval::Outcome::Failed:
            return NotRemovedText(base_, fs_.DescribeError(removal.error));
        }
    }
    return {};
}

} // namespace hm
