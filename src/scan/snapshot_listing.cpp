/*
 * Reads one folder of the walk and turns what it finds into snapshot nodes. ReadChild opens a
 * subfolder through the parent's open handle or, once that was given up, by reopening its path
 * from the root and checking it is the same folder. ReadFolder lists it, keeps protected places
 * and submodules out, looks up file sizes now or after the subfolders, writes the children as new
 * contiguous nodes and returns a PendingFolder for them, or settles the folder when nothing is
 * left to read. Submodule paths named higher up travel down one name at a time through a map keyed
 * by node.
 */
#include "scan/snapshot_reader.h"

// Reading one folder: opening it, listing it, and the sizes of its files.

namespace hm {

bool FolderSnapshot::Reader::KeepOutProtected(Worker& worker, std::uint32_t index, ReadParent& parent,
                                              const std::vector<std::string>& submodules)
{
    bool holds = false;
    bool anyWhole = false;
    for (ChildName& child : worker.children) {
        const std::string_view name(child.name, child.length);
        Kept kept = settings_.protectedPlaces->PlaceOf(name, style_, parent);
        // Only a submodule path with no slash names a child of this folder; deeper ones go down
        // through PassSubmodules. Names compare without case on Windows-style paths.
        for (const std::string& submodule : submodules) {
            if (!kept && submodule.find('/') == std::string::npos &&
                (style_ == PathStyle::Windows ? EqualsIgnoringCase(submodule, name) : submodule == name))
                kept = Kept{ProtectedPlace::Submodule};
        }
        if (!kept)
            continue;
        holds = true;
        RecordKept(index, name, kept.place);
        // A kept child is still read unless its whole tree is kept; its node starts with
        // HoldsProtected.
        child.kept = true;
        if (kept.wholeTree) {
            child.length = 0; // never read: taken out below
            anyWhole = true;
        }
    }
    // Length 0 is the mark, so the removal is one pass after the loop.
    if (anyWhole)
        std::erase_if(worker.children, [](const ChildName& child) { return child.length == 0; });
    return holds;
}

std::vector<std::string> FolderSnapshot::Reader::TakeSubmodules(std::uint32_t index)
{
    std::vector<std::string> paths;
    // The atomic count lets folders skip the lock when no submodule paths wait anywhere.
    if (submodulesWaiting_.load(std::memory_order_acquire) == 0)
        return paths;
    std::lock_guard lock(submodulesMutex_);
    if (auto it = submodules_.find(index); it != submodules_.end()) {
        paths = std::move(it->second);
        submodules_.erase(it);
        submodulesWaiting_.fetch_sub(1, std::memory_order_release);
    }
    return paths;
}

void FolderSnapshot::Reader::PassSubmodules(std::uint32_t first, std::uint32_t count,
                                            const std::vector<std::string>& submodules)
{
    for (const std::string& submodule : submodules) {
        const std::size_t cut = submodule.find('/');
        // A path without a slash was handled for this folder by KeepOutProtected.
        if (cut == std::string::npos)
            continue;
        const std::string_view top = std::string_view(submodule).substr(0, cut);
        // Example: 'lib/ext' at this folder adds 'ext' to child 'lib'; when 'lib' is read, 'ext'
        // has no slash and keeps its child out.
        for (std::uint32_t i = first; i < first + count; ++i) {
            const std::string_view name = snapshot_.At(i).Name();
            if (style_ == PathStyle::Windows ? EqualsIgnoringCase(top, name) : top == name) {
                std::lock_guard lock(submodulesMutex_);
                auto [it, added] = submodules_.try_emplace(i);
                if (added)
                    submodulesWaiting_.fetch_add(1, std::memory_order_release);
                it->second.push_back(submodule.substr(cut + 1));
                // Names are unique once ReadFolder drops repeats, so the first match is the only
                // one.
                break;
            }
        }
    }
}

PendingFolder* FolderSnapshot::Reader::ReadChild(Worker& worker, const Task& task)
{
    SnapshotNode& node = snapshot_.At(task.node);
    Handle handle = FileSystem::kNoHandle;
    int error;
    bool mayBeMountRoot = true;
    if (task.parent->handle != FileSystem::kNoHandle) {
        error = Retried([&] {
            return fs_.OpenSubfolderWithinMount(task.parent->handle, node.Name(), handle, mayBeMountRoot);
        });
    } else {
        // Reopened from the root, mayBeMountRoot stays true, so the mount check below runs
        // whenever Identify succeeds.
        Handle parent = FileSystem::kNoHandle;
        error = OpenFromRoot(worker, *task.parent, parent);
        if (error == 0) {
            error = Retried([&] { return fs_.OpenSubfolder(parent, node.Name(), handle); });
            // The root handle belongs to the reader and is never closed here.
            if (parent != root_)
                fs_.CloseFolder(parent);
        } else if (error == ENOENT || error == ELOOP || error == ENOTDIR) {
            // A folder above that is not where it was is no sign that this
            // one is gone: its tree is not read.
            error = FolderSnapshot::kNotTheOneRead;
        }
    }
    Release(task.parent);

    // A cancel seen while stopping is no failure: the folder is abandoned, which marks its tree
    // incomplete.
    if (error == ECANCELED && Stopped()) {
        Abandon(task.node);
        return nullptr;
    }
    if (error != 0) {
        // ENOENT means the folder went away and passes nothing up; ELOOP or ENOTDIR means a link
        // or file took its place, which counts as a file with data; anything else, kNotTheOneRead
        // included, is a failure with its error kept.
        std::uint16_t found = SnapshotNode::Failed;
        if (error == ENOENT)
            found = SnapshotNode::Gone;
        else if (error == ELOOP || error == ENOTDIR)
            found = SnapshotNode::NotFolder;
        else
            RecordError(task.node, error);
        Settle(task.node, found, false);
        return nullptr;
    }
    // Counted as soon as the handle is open; keepsHandle in ReadFolder compares this count with
    // the limit.
    openFolders_.fetch_add(1, std::memory_order_relaxed);
    if (Stopped()) {
        CloseOwned(handle, true);
        Abandon(task.node);
        return nullptr;
    }
    // A mount point and the folders above it can't be removed without
    // unmounting; the kernel's own file systems are not entered at all.
    FolderIdentity identity;
    // If Identify fails the folder is simply read.
    if (mayBeMountRoot && fs_.Identify(handle, identity) == 0 &&
        (identity.mountRoot || (settings_.oneFileSystem && OtherFileSystem(identity)))) {
        OrFlags(task.node, SnapshotNode::MountPoint);
        // Propagate starts at the folder itself, so it too gets TreeMount and can't be listed.
        Propagate(task.node, SnapshotNode::TreeMount);
        // Confined to one file system, the walk enters no other.
        if (identity.pseudoFileSystem || settings_.oneFileSystem) {
            CloseOwned(handle, true);
            // Not read: settled as listed with no children, so it completes at once, ruled out by
            // TreeMount.
            Settle(task.node, SnapshotNode::Listed, false);
            return nullptr;
        }
    }
    return ReadFolder(worker, task.node, handle, /*ownsHandle=*/true);
}

bool FolderSnapshot::Reader::OtherFileSystem(const FolderIdentity& identity) const
{
    const FolderIdentity& root = settings_.rootIdentity;
    // Mount ids count only when both are known (non-zero); on one device they tell a bind mount
    // apart.
    return identity.device != root.device ||
           (identity.mountId != 0 && root.mountId != 0 && identity.mountId != root.mountId);
}

std::uint32_t FolderSnapshot::Reader::Depth(std::uint32_t index) const
{
    std::uint32_t depth = 0;
    // Index 0 is the root, at depth 0; each call climbs the whole chain.
    for (; index != 0; index = snapshot_.At(index).parent)
        ++depth;
    return depth;
}

PendingFolder* FolderSnapshot::Reader::ReadFolder(Worker& worker, std::uint32_t index, Handle handle, bool ownsHandle)
{
    // The worker's buffers are reused from folder to folder.
    worker.children.clear();
    worker.unsized.Clear();
    Collector collector(*this, worker, handle);
    const int error = Retried([&] { return fs_.ListFolder(handle, collector); });
    SnapshotNode& node = snapshot_.At(index);
    CountProgress(worker, index);
    if ((error == ECANCELED || collector.failure == ECANCELED) && Stopped()) {
        CloseOwned(handle, ownsHandle);
        Abandon(index);
        return nullptr;
    }
    if (error != 0) {
        RecordError(index, error);
        CloseOwned(handle, ownsHandle);
        Settle(index, SnapshotNode::Failed, false);
        return nullptr;
    }
    std::vector<std::string> submodules;
    if (settings_.protectedPlaces) {
        ReadParent self(*this, worker, index, collector.marks, handle);
        // Only a listing that met some marker file can be another program's store.
        if (const ProtectedPlace store = collector.marks.Any() ? ProtectedPlaces::StoreOf(style_, self)
                                                                : ProtectedPlace::None;
            store != ProtectedPlace::None) {
            // Another program's store: nothing in it is read, and its own
            // files are its program's.
            RecordKept(index, {}, store);
            // Dropping its children and unsized files settles the folder with nothing below it.
            worker.children.clear();
            worker.unsized.Clear();
            collector.flags |= SnapshotNode::HoldsProtected;
        } else if (!worker.children.empty()) {
            // Paths passed down from above come first; a GitModules marker adds those this folder
            // names.
            submodules = TakeSubmodules(index);
            if (collector.marks.Has(Marker::GitModules)) {
                std::vector<std::string> named = ProtectedPlaces::SubmodulePaths(self);
                submodules.insert(submodules.end(), named.begin(), named.end());
            }
            if (KeepOutProtected(worker, index, self, submodules))
                collector.flags |= SnapshotNode::HoldsProtected;
        }
    }
    // Too new itself, or kept itself.
    collector.flags |= LoadFlags(node) & (SnapshotNode::DirectNonZero | SnapshotNode::HoldsProtected);
    if (collector.failure != 0) {
        // Listed, but not every entry could be looked up: the folder's
        // subfolders are read all the same, but neither it nor any folder
        // above it can be shown to be empty.
        RecordError(index, collector.failure);
        collector.flags |= SnapshotNode::Failed;
    }
    // Past the limit, the folder gives up its handle once listed and its
    // children are opened step by step from the root instead.
    const bool keepsHandle = !ownsHandle || openFolders_.load(std::memory_order_relaxed) <= settings_.maxOpenFolders;
    // A folder with subfolders is most often ruled out by one of their
    // trees, which makes its own files' sizes matter no more: they wait
    // for those trees (LookUpLateSizes), and its handle stays open.
    const bool sizesLeft =
        !(collector.flags & (SnapshotNode::DirectNonZero | SnapshotNode::Failed)) && !worker.unsized.Empty();
    // Sizes wait only while the handle stays open to look them up later, and the folder has some
    // but fewer than kLateSizes subfolders.
    const bool sizesLate = sizesLeft && keepsHandle && !worker.children.empty() && worker.children.size() < kLateSizes;
    // Otherwise the sizes still in doubt are looked up now, while the handle is open; a
    // DirectNonZero or Failed already decides them.
    if (sizesLeft && !sizesLate)
        collector.flags |= LookUpSizes(index, handle, worker.unsized);
    if (worker.children.empty()) {
        if (!sizesLate && NeedsRecheck(collector.flags, collector.junkSeen))
            collector.flags |= Recheck(index, handle);
        CloseOwned(handle, ownsHandle);
        Settle(index, collector.flags | SnapshotNode::Listed, false);
        return nullptr;
    }
    // At the depth limit, the folders inside are not read: the tree is
    // incomplete, and neither this folder nor any above it can qualify.
    if (settings_.maxDepth && Depth(index) >= *settings_.maxDepth) {
        // Example: with maxDepth 1 the root's subfolders are read, but one of them (depth 1)
        // doesn't read its own and gets TreeIncomplete.
        CloseOwned(handle, ownsHandle);
        Settle(index, collector.flags | SnapshotNode::Listed | SnapshotNode::TreeIncomplete, false);
        return nullptr;
    }

    // Sorting puts the children in the FolderNameLess order the nodes keep and brings repeated
    // names together.
    std::sort(worker.children.begin(), worker.children.end(), [](const ChildName& a, const ChildName& b) {
        return FolderNameLess({a.name, a.length}, {b.name, b.length});
    });
    // A listing may give a name twice (some network and FUSE file systems
    // do after a change): it is one entry. Sorted, the twice are neighbours.
    worker.children.erase(std::unique(worker.children.begin(), worker.children.end(),
                                      [](const ChildName& a, const ChildName& b) {
                                          return std::string_view(a.name, a.length) ==
                                                 std::string_view(b.name, b.length);
                                      }),
                          worker.children.end());
    const auto count = static_cast<std::uint32_t>(worker.children.size());
    std::uint32_t first = 0;
    // A snapshot with no room fails the folder with EOVERFLOW instead of reading its tree.
    if (worker.children.size() > 0xFFFFFFFFu || !Reserve(count, first)) {
        RecordError(index, EOVERFLOW);
        CloseOwned(handle, ownsHandle);
        Settle(index, collector.flags | SnapshotNode::Failed, false);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const ChildName& child = worker.children[i];
        // Each child starts with no children and pending 0; Hidden, too new and kept come from its
        // listing entry.
        snapshot_.At(first + i) = SnapshotNode{child.name, index, 0, 0, child.length,
                                               static_cast<std::uint16_t>(
                                                   (child.hidden ? SnapshotNode::Hidden : 0) |
                                                   (child.tooNew ? SnapshotNode::DirectNonZero : 0) |
                                                   (child.kept ? SnapshotNode::HoldsProtected : 0)),
                                               0};
    }
    // Runs after the nodes are written, as it matches against their names.
    if (!submodules.empty())
        PassSubmodules(first, count, submodules);
    node.firstChild = first;
    node.childCount = count;
    // With late sizes the recheck waits too; LookUpLateSizes runs it after the sizes.
    if (!sizesLate && NeedsRecheck(collector.flags, collector.junkSeen))
        collector.flags |= Recheck(index, handle);
    // The sizes still to look up hold the folder back from being
    // complete, and its handle open, as one more child would; the mark
    // tells the last of its children to complete to look them up.
    const std::uint32_t late = sizesLate ? 1 : 0;
    // Example: 3 subfolders with late sizes give pending 3 + 1 + kLateSizes; the last child sees
    // kLateSizes + 2, and LookUpLateSizes takes off the remaining kLateSizes + 1.
    node.pending = count + late + (sizesLate ? kLateSizes : 0);
    FolderIdentity identity;
    int identifyError = 0;
    // Identified before the handle closes, so OpenFromRoot can check the folder it reopens is this
    // one; a failed Identify is kept and fails each child's reopening.
    if (!keepsHandle) {
        identifyError = fs_.Identify(handle, identity);
        CloseOwned(handle, true);
        handle = FileSystem::kNoHandle;
    }
    auto* pending = new PendingFolder{handle,   ownsHandle, index,         0, count, {count + late}, {},
                                      identity, identifyError, collector.junkSeen};
    // The unsized names move into the PendingFolder, filed under the folder's index for the lookup
    // after the last child.
    if (sizesLate) {
        pending->unsized = std::move(worker.unsized);
        worker.unsized.Clear();
        std::lock_guard lock(lateMutex_);
        late_.emplace(index, pending);
    }
    // Settled with children: tree flags go up now, and completion waits for pending to reach zero.
    Settle(index, collector.flags | SnapshotNode::Listed, true);
    return pending;
}

std::uint16_t FolderSnapshot::Reader::LookUpSizes(std::uint32_t index, Handle folder, const UnsizedFiles& names)
{
    int error = 0;
    // An entry that can't be inspected, isn't a regular file or has bytes counts as data; the
    // error of the last inspection is kept for the tests below.
    const bool data = names.AnyOf([&](std::string_view name) {
        EntryInfo info;
        error = Retried([&] { return fs_.Inspect(folder, name, info); });
        return error != 0 || info.type != EntryType::RegularFile || info.size != 0;
    });
    if (error == ECANCELED && Stopped())
        return SnapshotNode::TreeIncomplete;
    // An error wins over data found: the folder is Failed rather than DirectNonZero.
    if (error != 0) {
        RecordError(index, error);
        return SnapshotNode::Failed;
    }
    return data ? std::uint16_t{SnapshotNode::DirectNonZero} : std::uint16_t{0};
}

void FolderSnapshot::Reader::Abandon(std::uint32_t index)
{
    Settle(index, SnapshotNode::TreeIncomplete, false);
}

bool FolderSnapshot::Reader::LookUpLateSizes(std::uint32_t index)
{
    PendingFolder* folder;
    {
        std::lock_guard lock(lateMutex_);
        auto it = late_.find(index);
        // No entry: no late sizes wait for this folder, so the caller stops.
        if (it == late_.end())
            return false;
        folder = it->second;
        late_.erase(it);
    }
    // If the subfolders already showed data, the folder is ruled out and its sizes no longer
    // matter.
    if (!(LoadFlags(snapshot_.At(index)) & SnapshotNode::TreeNonZero)) {
        std::uint16_t found = LookUpSizes(index, folder->handle, folder->unsized);
        if (found == 0 && NeedsRecheck(LoadFlags(snapshot_.At(index)), folder->junkSeen))
            found = Recheck(index, folder->handle);
        if (found != 0) {
            // TreeIncomplete, from a cancel, has no own-flag form in TreeFlagsOf, so it is added
            // as it is.
            const std::uint16_t tree = TreeFlagsOf(found) | (found & SnapshotNode::TreeIncomplete);
            OrFlags(index, found | tree);
            if (index != 0)
                Propagate(snapshot_.At(index).parent, tree);
        }
    }
    Release(folder);
    std::atomic_ref<std::uint32_t> pending(snapshot_.At(index).pending);
    // Takes off the kLateSizes mark and the one held place; true when that leaves 0, so the caller
    // goes on to complete this folder.
    return pending.fetch_sub(kLateSizes + 1, std::memory_order_acq_rel) == kLateSizes + 1;
}

int FolderSnapshot::Reader::OpenFromRoot(Worker& worker, const PendingFolder& folder, Handle& handle)
{
    // A folder that could not be identified when its handle closed can't be checked, so its
    // children fail with that error.
    if (folder.identifyError != 0)
        return folder.identifyError;
    worker.chain.clear();
    // The chain runs from the folder up to, not including, the root, and is opened top down: node
    // 7 under 3 under the root gives chain 7, 3, opened as 3 then 7.
    for (std::uint32_t at = folder.node; at != 0; at = snapshot_.At(at).parent)
        worker.chain.push_back(at);
    Handle current = root_;
    for (auto it = worker.chain.rbegin(); it != worker.chain.rend(); ++it) {
        Handle next = FileSystem::kNoHandle;
        const int error = Retried([&] { return fs_.OpenSubfolder(current, snapshot_.At(*it).Name(), next); });
        // Each step closes the handle above it unless it is the root's, so at most two are open at
        // a time.
        if (current != root_)
            fs_.CloseFolder(current);
        if (error != 0)
            return error;
        current = next;
    }
    FolderIdentity now;
    const int error = Retried([&] { return fs_.Identify(current, now); });
    // A folder at the same path that isn't the one read gives kNotTheOneRead, so ReadChild fails
    // the child instead of reading a different tree.
    if (error != 0 || !now.SameFolder(folder.identity)) {
        if (current != root_)
            fs_.CloseFolder(current);
        return error != 0 ? error : FolderSnapshot::kNotTheOneRead;
    }
    handle = current;
    return 0;
}

} // namespace hm
