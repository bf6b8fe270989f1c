/*
 * Reads a folder tree into the snapshot's node array, one folder per task, on several reader
 * threads. ReadRoot lists the root; Read opens one child folder, from its parent's open handle or,
 * when the parent gave its handle up, by reopening the chain from the root, and hands it to
 * ReadFolder. ReadFolder lists the folder, keeps protected places out, reserves a node for each
 * subfolder and returns a PendingFolder that the subfolders' tasks share. Each reader works in its
 * own Room of scratch buffers. A PendingFolder's reference count keeps its handle open until its
 * last child and any late size lookup release it; openFolders_ counts open handles against
 * maxOpenFolders.
 */
#include "scan/folder_reader.h"

#include "scan/folder_rules.h"
#include "scan/read_parent.h"
#include "scan/retried_call.h"

#include <algorithm>

namespace hm {

// Zero readers still get one room; ReadRoot always uses room 0.
FolderReader::FolderReader(SnapshotNodes& nodes, ReadRecords& records, FileSystem& fileSystem, Handle root,
                           const std::atomic<bool>& stop, const FolderSnapshot::Settings& settings, unsigned readers)
    : nodes_(nodes), records_(records), fs_(fileSystem), root_(root), stop_(stop), settings_(settings),
      style_(fileSystem.Style()),
      verdict_(EntryVerdict::Rules{style_, settings.junk, settings.fileSizesMatter}),
      listingRules_{verdict_, settings.modifiedAtOrBefore}, recheckRules_{verdict_, settings.modifiedAtOrBefore},
      recheck_(fileSystem, stop, nodes, records, recheckRules_), flags_(nodes, *this),
      progress_(nodes, settings.progress, settings.progressPrefix, settings.separator), submodules_(nodes, style_),
      rooms_(std::max(1u, readers))
{
}

template <typename Call>
int FolderReader::Retried(Call call) const
{
    return RetriedCall(stop_, call);
}

PendingFolder* FolderReader::ReadRoot(std::chrono::steady_clock::time_point started)
{
    // The root is node 0, with no parent and an empty name; Depth and OpenFromRoot stop at index
    // 0.
    std::uint32_t rootIndex = 0;
    nodes_.Reserve(1, rootIndex);
    nodes_.At(0) = SnapshotNode{"", SnapshotNodes::kNone, 0, 0, 0, 0, 0};
    // The root's handle counts as one open folder although it is not owned: CloseOwned never
    // subtracts it, and only End closes it.
    openFolders_.store(1, std::memory_order_relaxed);
    return ReadFolder(rooms_[0], 0, root_, /*ownsHandle=*/false, started);
}

PendingFolder* FolderReader::Read(unsigned reader, const ReadTask& task, std::chrono::steady_clock::time_point started)
{
    Room& room = rooms_[reader];
    SnapshotNode& node = nodes_.At(task.node);
    Handle handle = FileSystem::kNoHandle;
    int error;
    bool mayBeMountRoot = true;
    // OpenSubfolderWithinMount may clear mayBeMountRoot, which spares the Identify below; a folder
    // opened from the root keeps it true and is always identified.
    if (task.parent->handle != FileSystem::kNoHandle) {
        error = Retried([&] {
            return fs_.OpenSubfolderWithinMount(task.parent->handle, node.Name(), handle, mayBeMountRoot);
        });
    } else {
        Handle parent = FileSystem::kNoHandle;
        error = OpenFromRoot(room, *task.parent, parent);
        if (error == 0) {
            error = Retried([&] { return fs_.OpenSubfolder(parent, node.Name(), handle); });
            // The root handle is shared by every task and closed only in End; only the
            // intermediate handle from OpenFromRoot is closed here.
            if (parent != root_)
                fs_.CloseFolder(parent);
        } else if (error == ENOENT || error == ELOOP || error == ENOTDIR) {
            // A folder above that is not where it was is no sign that this
            // one is gone: its tree is not read.
            error = FolderSnapshot::kNotTheOneRead;
        }
    }
    // The parent is released as soon as the child is opened, so its handle can close before this
    // child's listing ends.
    Release(task.parent);

    // A call cancelled by the stop is abandoned, not recorded as a failure.
    if (error == ECANCELED && Stopped()) {
        Abandon(task.node);
        return nullptr;
    }
    if (error != 0) {
        // ENOENT marks the folder gone and ELOOP or ENOTDIR marks it no longer a folder (for
        // example replaced by a link or a file); only other errors are recorded.
        std::uint16_t found = SnapshotNode::Failed;
        if (error == ENOENT)
            found = SnapshotNode::Gone;
        else if (error == ELOOP || error == ENOTDIR)
            found = SnapshotNode::NotFolder;
        else
            records_.RecordError(task.node, error);
        flags_.Settle(task.node, found, false);
        return nullptr;
    }
    // Counted before any CloseOwned below, which subtracts one.
    openFolders_.fetch_add(1, std::memory_order_relaxed);
    if (Stopped()) {
        CloseOwned(handle, true);
        Abandon(task.node);
        return nullptr;
    }
    // A mount point and the folders above it can't be removed without
    // unmounting; the kernel's own file systems are not entered at all.
    FolderIdentity identity;
    // OtherFileSystem is asked only when the walk is confined to one file system.
    if (mayBeMountRoot && fs_.Identify(handle, identity) == 0 &&
        (identity.mountRoot || (settings_.oneFileSystem && OtherFileSystem(identity)))) {
        flags_.Or(task.node, SnapshotNode::MountPoint);
        flags_.Propagate(task.node, SnapshotNode::TreeMount);
        // Confined to one file system, the walk enters no other.
        if (identity.pseudoFileSystem || settings_.oneFileSystem) {
            CloseOwned(handle, true);
            flags_.Settle(task.node, SnapshotNode::Listed, false);
            return nullptr;
        }
    }
    return ReadFolder(room, task.node, handle, /*ownsHandle=*/true, started);
}

bool FolderReader::OtherFileSystem(const FolderIdentity& identity) const
{
    // Another file system when the device differs, or when both mount ids are known (non-zero) and
    // differ; a zero on either side leaves the device alone to decide.
    const FolderIdentity& root = settings_.rootIdentity;
    return identity.device != root.device ||
           (identity.mountId != 0 && root.mountId != 0 && identity.mountId != root.mountId);
}

std::uint32_t FolderReader::Depth(std::uint32_t index) const
{
    std::uint32_t depth = 0;
    // Counts parent steps up to node 0: the root is at depth 0, its children at 1. Each call walks
    // the whole chain.
    for (; index != 0; index = nodes_.At(index).parent)
        ++depth;
    return depth;
}

bool FolderReader::KeepOutProtected(Room& room, std::uint32_t index, ReadParent& parent,
                                    const std::vector<std::string>& submodules)
{
    // Returns whether any child was kept. Kept children are marked; those kept with their whole
    // tree are removed, so they are neither read nor given nodes.
    bool holds = false;
    bool anyWhole = false;
    for (ChildName& child : room.children) {
        const std::string_view name(child.name, child.length);
        Kept kept = settings_.protectedPlaces->PlaceOf(name, style_, parent);
        for (const std::string& submodule : submodules) {
            // A submodule path holding '/' names a deeper folder and is not matched at this level;
            // under the Windows style names compare without regard to case.
            if (!kept && submodule.find('/') == std::string::npos &&
                (style_ == PathStyle::Windows ? EqualsIgnoringCase(submodule, name) : submodule == name))
                kept = Kept{ProtectedPlace::Submodule};
        }
        if (!kept)
            continue;
        holds = true;
        records_.RecordKept(index, name, kept.place);
        child.kept = true;
        if (kept.wholeTree) {
            // Length 0 marks the child for the erase below.
            child.length = 0; // never read: taken out below
            anyWhole = true;
        }
    }
    if (anyWhole)
        std::erase_if(room.children, [](const ChildName& child) { return child.length == 0; });
    return holds;
}

PendingFolder* FolderReader::ReadFolder(Room& room, std::uint32_t index, Handle handle, bool ownsHandle,
                                        std::chrono::steady_clock::time_point started)
{
    using F = SnapshotNode;
    // The room's buffers are reused from one folder to the next on the same reader.
    room.children.clear();
    room.unsized.Clear();
    ListingCollector collector(fs_, handle, stop_, listingRules_, room.names, room.children, room.unsized);
    const int error = Retried([&] { return fs_.ListFolder(handle, collector); });
    SnapshotNode& node = nodes_.At(index);
    // Progress counts the folder whether or not its listing succeeded.
    progress_.Count(room.progressCount, index, started, room.chain);
    if ((error == ECANCELED || collector.failure == ECANCELED) && Stopped()) {
        CloseOwned(handle, ownsHandle);
        Abandon(index);
        return nullptr;
    }
    if (error != 0) {
        records_.RecordError(index, error);
        CloseOwned(handle, ownsHandle);
        flags_.Settle(index, F::Failed, false);
        return nullptr;
    }
    std::vector<std::string> submodules;
    if (settings_.protectedPlaces) {
        ReadParent self(fs_, nodes_, progress_, settings_.rootIsMountRoot, index, collector.marks, handle, room.chain);
        // StoreOf is asked only when the listing saw some marker.
        if (const ProtectedPlace store = collector.marks.Any() ? ProtectedPlaces::StoreOf(style_, self)
                                                                : ProtectedPlace::None;
            store != ProtectedPlace::None) {
            // Another program's store: nothing in it is read, and its own
            // files are its program's.
            records_.RecordKept(index, {}, store);
            // Cleared children mean no subfolder is read; cleared unsized names mean no sizes are
            // looked up.
            room.children.clear();
            room.unsized.Clear();
            collector.flags |= F::HoldsProtected;
        } else if (!room.children.empty()) {
            // Paths handed down by ancestors through Pass below, joined by those of this folder's
            // own .gitmodules.
            submodules = submodules_.Take(index);
            if (collector.marks.Has(Marker::GitModules)) {
                std::vector<std::string> named = ProtectedPlaces::SubmodulePaths(self);
                submodules.insert(submodules.end(), named.begin(), named.end());
            }
            if (KeepOutProtected(room, index, self, submodules))
                collector.flags |= F::HoldsProtected;
        }
    }
    // Too new itself, or kept itself.
    collector.flags |= TreeFlags::Load(node) & (F::DirectNonZero | F::HoldsProtected);
    if (collector.failure != 0) {
        // Listed, but not every entry could be looked up: the folder's
        // subfolders are read all the same, but neither it nor any folder
        // above it can be shown to be empty.
        records_.RecordError(index, collector.failure);
        collector.flags |= F::Failed;
    }
    // Past the limit, the folder gives up its handle once listed and its
    // children are opened step by step from the root instead.
    const bool keepsHandle = !ownsHandle || openFolders_.load(std::memory_order_relaxed) <= settings_.maxOpenFolders;
    // A folder with subfolders is most often ruled out by one of their
    // trees, which makes its own files' sizes matter no more: they wait
    // for those trees (LookUpLateSizes), and its handle stays open.
    const bool sizesLeft = !(collector.flags & (F::DirectNonZero | F::Failed)) && !room.unsized.Empty();
    // Late sizes need a kept handle, some children, and fewer children than kLateSizes, so that
    // the mark added to pending below stays apart from the child count.
    const bool sizesLate =
        sizesLeft && keepsHandle && !room.children.empty() && room.children.size() < TreeFlags::kLateSizes;
    // Sizes not left for later are looked up now, while the handle is open.
    if (sizesLeft && !sizesLate)
        collector.flags |= LookUpSizes(index, handle, room.unsized);
    // A folder without subfolders is finished here: no PendingFolder is made.
    if (room.children.empty()) {
        if (!sizesLate && TreeFlags::NeedsRecheck(collector.flags, collector.junkSeen))
            collector.flags |= recheck_.Run(index, handle);
        CloseOwned(handle, ownsHandle);
        flags_.Settle(index, collector.flags | F::Listed, false);
        return nullptr;
    }
    // At the depth limit, the folders inside are not read: the tree is
    // incomplete, and neither this folder nor any above it can qualify.
    if (settings_.maxDepth && Depth(index) >= *settings_.maxDepth) {
        CloseOwned(handle, ownsHandle);
        flags_.Settle(index, collector.flags | F::Listed | F::TreeIncomplete, false);
        return nullptr;
    }

    // Sorted by FolderNameLess, the children's nodes are in order and equal names sit side by side
    // for the unique below.
    std::sort(room.children.begin(), room.children.end(), [](const ChildName& a, const ChildName& b) {
        return FolderNameLess({a.name, a.length}, {b.name, b.length});
    });
    // A listing may give a name twice (some network and FUSE file systems
    // do after a change): it is one entry. Sorted, the twice are neighbours.
    room.children.erase(std::unique(room.children.begin(), room.children.end(),
                                    [](const ChildName& a, const ChildName& b) {
                                        return std::string_view(a.name, a.length) ==
                                               std::string_view(b.name, b.length);
                                    }),
                        room.children.end());
    const auto count = static_cast<std::uint32_t>(room.children.size());
    std::uint32_t first = 0;
    // A count that doesn't fit 32 bits, or nodes that can't be reserved, fail the folder as
    // EOVERFLOW.
    if (room.children.size() > 0xFFFFFFFFu || !nodes_.Reserve(count, first)) {
        records_.RecordError(index, EOVERFLOW);
        CloseOwned(handle, ownsHandle);
        flags_.Settle(index, collector.flags | F::Failed, false);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const ChildName& child = room.children[i];
        // A child too new counts as holding data itself (DirectNonZero); a kept child holds
        // something protected.
        nodes_.At(first + i) = SnapshotNode{child.name, index, 0, 0, child.length,
                                            static_cast<std::uint16_t>((child.hidden ? F::Hidden : 0) |
                                                                       (child.tooNew ? F::DirectNonZero : 0) |
                                                                       (child.kept ? F::HoldsProtected : 0)),
                                            0};
    }
    // Deeper submodule paths go down to the children's nodes, where Take finds them.
    if (!submodules.empty())
        submodules_.Pass(first, count, submodules);
    node.firstChild = first;
    node.childCount = count;
    if (!sizesLate && TreeFlags::NeedsRecheck(collector.flags, collector.junkSeen))
        collector.flags |= recheck_.Run(index, handle);
    // The sizes still to look up hold the folder back from being
    // complete, and its handle open, as one more child would; the mark
    // tells the last of its children to complete to look them up.
    const std::uint32_t late = sizesLate ? 1 : 0;
    // Each child completing takes one from pending; late sizes add one more plus the kLateSizes
    // mark.
    node.pending = count + late + (sizesLate ? TreeFlags::kLateSizes : 0);
    FolderIdentity identity;
    int identifyError = 0;
    if (!keepsHandle) {
        // A folder that gives its handle up keeps its identity, so OpenFromRoot can tell whether
        // the folder reopened is still this one; an identify error is kept and returned to every
        // child instead.
        identifyError = fs_.Identify(handle, identity);
        CloseOwned(handle, true);
        handle = FileSystem::kNoHandle;
    }
    // One reference for each child task, plus one for the late size lookup.
    auto* pending = new PendingFolder{handle,        ownsHandle, index, first, 0, count, {count + late}, {},
                                      identity, identifyError, collector.junkSeen};
    if (sizesLate) {
        pending->unsized = std::move(room.unsized);
        room.unsized.Clear();
        // Registered under the lock, since a child on another reader may look the sizes up as soon
        // as it completes.
        std::lock_guard lock(lateMutex_);
        late_.emplace(index, pending);
    }
    flags_.Settle(index, collector.flags | F::Listed, true);
    return pending;
}

std::uint16_t FolderReader::LookUpSizes(std::uint32_t index, Handle folder, const UnsizedFiles& names)
{
    int error = 0;
    // The predicate answers true on a failed lookup or on any file that is not zero-byte; error
    // keeps the last lookup's result.
    const bool data = names.AnyOf([&](std::string_view name) {
        EntryInfo info;
        error = Retried([&] { return fs_.Inspect(folder, name, info); });
        return error != 0 || verdict_.Of(name, info.type, true, info.size) != EntryVerdict::Kind::ZeroByte;
    });
    // A lookup cut short by the stop leaves the tree incomplete rather than failed.
    if (error == ECANCELED && Stopped())
        return SnapshotNode::TreeIncomplete;
    if (error != 0) {
        records_.RecordError(index, error);
        return SnapshotNode::Failed;
    }
    return data ? std::uint16_t{SnapshotNode::DirectNonZero} : std::uint16_t{0};
}

bool FolderReader::LookUpLateSizes(std::uint32_t index)
{
    PendingFolder* folder;
    {
        std::lock_guard lock(lateMutex_);
        auto it = late_.find(index);
        if (it == late_.end())
            return false;
        folder = it->second;
        late_.erase(it);
    }
    // Once a subfolder's tree has ruled the folder out, its own sizes no longer matter and are not
    // looked up; the reference is released all the same.
    if (!(TreeFlags::Load(nodes_.At(index)) & SnapshotNode::TreeNonZero)) {
        std::uint16_t found = LookUpSizes(index, folder->handle, folder->unsized);
        if (found == 0 && TreeFlags::NeedsRecheck(TreeFlags::Load(nodes_.At(index)), folder->junkSeen))
            found = recheck_.Run(index, folder->handle);
        if (found != 0) {
            // The tree flags derived from what was found go to this node and up through its
            // parent.
            const std::uint16_t tree = TreeFlags::TreeFlagsOf(found) | (found & SnapshotNode::TreeIncomplete);
            flags_.Or(index, found | tree);
            if (index != 0)
                flags_.Propagate(nodes_.At(index).parent, tree);
        }
    }
    Release(folder);
    std::atomic_ref<std::uint32_t> pending(nodes_.At(index).pending);
    // With 3 children, pending starts at 3 + 1 + kLateSizes; after the children it is kLateSizes +
    // 1, and this subtraction brings it to 0, so true means the folder is now complete.
    return pending.fetch_sub(TreeFlags::kLateSizes + 1, std::memory_order_acq_rel) == TreeFlags::kLateSizes + 1;
}

void FolderReader::LookUpLeftSizes()
{
    // Sizes first, as folders still in the reading order are dropped after.
    while (!late_.empty()) {
        // LookUpLateSizes erases the entry it is given, so each turn shortens late_ and the loop
        // ends.
        const std::uint32_t index = late_.begin()->first;
        if (LookUpLateSizes(index))
            flags_.Complete(index, 0);
    }
}

void FolderReader::End(std::vector<std::unique_ptr<char[]>>& nameBlocks)
{
    // The root handle, shared by all tasks and never owned, is closed only here.
    fs_.CloseFolder(root_);
    for (Room& room : rooms_) {
        progress_.Flush(room.progressCount);
        for (auto& block : room.names.TakeBlocks())
            nameBlocks.push_back(std::move(block));
    }
}

int FolderReader::OpenFromRoot(Room& room, const PendingFolder& folder, Handle& handle)
{
    if (folder.identifyError != 0)
        return folder.identifyError;
    // The chain runs from the folder up to, but not including, the root; it is then walked in
    // reverse. For root/a/b: a is opened from the root, then b from a.
    room.chain.clear();
    for (std::uint32_t at = folder.node; at != 0; at = nodes_.At(at).parent)
        room.chain.push_back(at);
    Handle current = root_;
    for (auto it = room.chain.rbegin(); it != room.chain.rend(); ++it) {
        Handle next = FileSystem::kNoHandle;
        const int error = Retried([&] { return fs_.OpenSubfolder(current, nodes_.At(*it).Name(), next); });
        // Each intermediate handle is closed once the next is open, or once its open failed; the
        // root is never closed.
        if (current != root_)
            fs_.CloseFolder(current);
        if (error != 0)
            return error;
        current = next;
    }
    FolderIdentity now;
    const int error = Retried([&] { return fs_.Identify(current, now); });
    // A folder at the path that is not the one listed (its identity differs) answers
    // kNotTheOneRead, so its tree is not read in its place.
    if (error != 0 || !now.SameFolder(folder.identity)) {
        if (current != root_)
            fs_.CloseFolder(current);
        return error != 0 ? error : FolderSnapshot::kNotTheOneRead;
    }
    handle = current;
    return 0;
}

void FolderReader::Release(PendingFolder* folder)
{
    // The last holder to release finishes the folder: its handle is closed and the object deleted.
    if (folder->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Finish(folder);
}

void FolderReader::Finish(PendingFolder* folder)
{
    if (folder->handle != FileSystem::kNoHandle)
        CloseOwned(folder->handle, folder->ownsHandle);
    delete folder;
}

void FolderReader::CloseOwned(Handle handle, bool owns)
{
    // An unowned handle (the root's) is neither closed nor taken off the count.
    if (!owns)
        return;
    fs_.CloseFolder(handle);
    openFolders_.fetch_sub(1, std::memory_order_relaxed);
}

} // namespace hm
