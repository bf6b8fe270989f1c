#include "scan/folder_snapshot.h"

#include "scan/folder_rules.h"
#include "scan/scan_progress.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace hm {
namespace {

using Handle = FileSystem::Handle;

// Folder names of one reader, packed into big blocks.
class NameArena {
public:
    const char* Add(std::string_view name)
    {
        const std::size_t need = name.size() + 1;
        if (need > capacity_ - used_) {
            capacity_ = std::max(kBlockSize, need);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, name.data(), name.size());
        at[name.size()] = '\0';
        used_ += need;
        return at;
    }

    std::vector<std::unique_ptr<char[]>> TakeBlocks() { return std::move(blocks_); }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
};

// Names of the regular files of one listing whose size it didn't give, each
// followed by a NUL byte.
class UnsizedFiles {
public:
    void Add(std::string_view name)
    {
        ends_.push_back(static_cast<std::uint32_t>(bytes_.size() + name.size()));
        bytes_.append(name);
        bytes_.push_back('\0');
    }
    bool Empty() const { return ends_.empty(); }
    void Clear()
    {
        bytes_.clear();
        ends_.clear();
    }
    template <typename Visit>
    bool AnyOf(Visit visit) const
    {
        std::size_t start = 0;
        for (std::uint32_t end : ends_) {
            if (visit(std::string_view(bytes_.data() + start, end - start)))
                return true;
            start = end + 1;
        }
        return false;
    }

private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;
};

// A folder whose subfolders are waiting to be read, with the handle they are
// opened through. Each child hands back one reference once it has been opened
// (or abandoned); the last one closes the handle.
struct PendingFolder {
    Handle handle;
    bool ownsHandle;
    std::uint32_t node;
    std::uint32_t next;  // next child to hand out
    std::uint32_t count; // number of children
    std::atomic<std::uint32_t> references;
    UnsizedFiles unsized; // files whose sizes wait for the subfolders' trees
};

// One place in the reading order: a folder whose subfolders are still to be
// handed out, or (folder null) a subfolder being read, whose place waits for
// what it finds. The places form a list in result order, so the folders still
// to be read are taken from its front.
struct ReadingPlace {
    PendingFolder* folder;
    ReadingPlace* previous;
    ReadingPlace* next;
};

// Tree facts that, once true of a folder, are true of every folder above it
// (most of them ruling those out): carried up as soon as they are known.
constexpr std::uint16_t kEagerTreeFlags = SnapshotNode::TreeFiles | SnapshotNode::kRuledOut;
constexpr auto kLookAgain = std::chrono::milliseconds(2);
// Marks the count of a folder's children still being read while sizes of its
// own files wait for them.
constexpr std::uint32_t kLateSizes = 1u << 31;

std::uint16_t LoadFlags(const SnapshotNode& node)
{
    return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(node.flags)).load(std::memory_order_acquire);
}

struct ChildName {
    const char* name;
    std::uint16_t length;
    bool hidden;
    bool tooNew;
};

} // namespace

// The shared state of one read: the folders with children still to be read,
// in result order. Every reader takes the earliest subfolder not yet taken, so
// one reader alone goes depth first, several go depth first through the
// earliest part together and the first results are read first; the folders
// waiting with open handles are no more than the ancestors of those being
// read.
class FolderSnapshot::Reader {
public:
    Reader(FolderSnapshot& snapshot, FileSystem& fileSystem, Handle root, const std::atomic<bool>& stop,
           const Settings& settings)
        : snapshot_(snapshot), fs_(fileSystem), root_(root), stop_(stop), settings_(settings),
          style_(fileSystem.Style()), workers_(std::max(1u, settings.threads))
    {
        for (std::size_t i = 0; i < workers_.size(); ++i)
            workers_[i].index = static_cast<unsigned>(i);
        // Reading waits on the device more than on the processors: as many
        // readers as processors to begin with, and more while reads keep
        // waiting on the disk, up to the number asked for.
        active_ = std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(workers_.size()));
    }

    // Reads the root; then the helpers read the rest. With callerReads the
    // calling thread reads with them and Start returns when all is read.
    void Start(bool callerReads)
    {
        // Node 0: the root.
        std::uint32_t rootIndex = 0;
        Reserve(1, rootIndex);
        SnapshotNode& root = snapshot_.At(0);
        root = SnapshotNode{"", kNoParent, 0, 0, 0, 0, 0};
        openFolders_.store(1, std::memory_order_relaxed);

        Worker& first = workers_[0];
        first.readStart = std::chrono::steady_clock::now();
        PendingFolder* pending = ReadFolder(first, 0, root_, /*ownsHandle=*/false);
        if (!pending)
            return;
        // A root that waited on the device: the disk is cold, and every
        // reader is let in from the first folder below it on.
        if (std::chrono::steady_clock::now() - first.readStart >= kSlowRead)
            active_ = static_cast<unsigned>(workers_.size());
        order_.previous = order_.next = &order_;
        InsertBefore(&order_, pending);
        const std::size_t firstHelper = callerReads ? 1 : 0;
        readersLeft_.store(static_cast<int>(workers_.size() - firstHelper));
        for (std::size_t i = firstHelper; i < workers_.size(); ++i)
            helpers_.emplace_back([this, i] {
                Work(workers_[i]);
                ReaderDone();
            });
        if (callerReads)
            Work(first);
    }

    // Waits for the helpers and hands their gains to the snapshot.
    void Join()
    {
        for (std::thread& helper : helpers_)
            helper.join();
        helpers_.clear();
        // Whatever a stop left behind: sizes first, as folders still in the
        // reading order are dropped with it.
        while (!late_.empty()) {
            const std::uint32_t index = late_.begin()->first;
            if (LookUpLateSizes(index))
                Complete(index, 0);
        }
        if (order_.next) {
            while (order_.next != &order_) {
                ReadingPlace* left = order_.next;
                if (left->folder)
                    Finish(left->folder);
                Unlink(left);
            }
        }
        for (ReadingPlace* place : sparePlaces_)
            delete place;
        sparePlaces_.clear();
        fs_.CloseFolder(root_);

        for (Worker& worker : workers_) {
            if (worker.progressCount && settings_.progress)
                settings_.progress->AddFoldersRead(worker.progressCount);
            for (auto& block : worker.names.TakeBlocks())
                snapshot_.nameBlocks_.push_back(std::move(block));
        }
        snapshot_.size_ = static_cast<std::size_t>(nextIndex_.load(std::memory_order_relaxed));
    }

    bool Reading() const { return readersLeft_.load() > 0; }

    // For the walk behind the readers: waits until the node is decided or
    // the reading is over, and returns its flags as they stand.
    std::uint16_t WaitFor(std::uint32_t index, bool settledIsEnough)
    {
        const SnapshotNode& node = snapshot_.At(index);
        std::uint16_t flags = LoadFlags(node);
        if (Decided(flags, settledIsEnough))
            return flags;
        // A folder listed but waiting for its subfolders before its sizes
        // are looked up: the walk needs them now.
        if ((flags & SnapshotNode::Settled) &&
            (std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(node.pending)).load(std::memory_order_acquire) &
             kLateSizes)) {
            if (LookUpLateSizes(index))
                Complete(index, 0);
        }
        // The readers don't wake the walk for every folder they finish (that
        // would cost a switch of threads per folder); it looks again a few
        // milliseconds later, and is woken only when the reading ends.
        std::unique_lock lock(judgeMutex_);
        while (!Decided(flags = LoadFlags(node), settledIsEnough) && Reading())
            judgeWake_.wait_for(lock, kLookAgain);
        return flags;
    }

    static bool Decided(std::uint16_t flags, bool settledIsEnough = false)
    {
        if (flags & SnapshotNode::Complete)
            return true;
        return (flags & SnapshotNode::Settled) && (settledIsEnough || (flags & SnapshotNode::kRuledOut));
    }

private:
    struct Worker;

    class Collector final : public FolderEntryVisitor {
    public:
        Collector(Reader& reader, Worker& worker, Handle folder)
            : reader_(reader), worker_(worker), folder_(folder)
        {
        }

        void Entry(const FolderEntry& entry) override
        {
            EntryType type = entry.type;
            bool sizeKnown = entry.sizeKnown;
            std::uint64_t size = entry.size;
            if (type == EntryType::Unknown) {
                EntryInfo info;
                const int error = reader_.fs_.Inspect(folder_, entry.name, info);
                if (error == ENOENT)
                    return; // gone since it was listed
                // An entry whose type can't be told counts as a file, never as nothing.
                type = error ? EntryType::Other : info.type;
                sizeKnown = error == 0;
                size = info.size;
            }
            if (type == EntryType::Folder && entry.name.size() <= 0xFFFF) {
                marks.Folder(entry.name, reader_.style_);
                worker_.children.push_back(ChildName{worker_.names.Add(entry.name),
                                                     static_cast<std::uint16_t>(entry.name.size()),
                                                     entry.hidden, TooNew(entry)});
                return;
            }
            marks.File(entry.name, reader_.style_);
            // A junk file doesn't count, but its age does.
            if (reader_.settings_.junk && type == EntryType::RegularFile &&
                reader_.settings_.junk->Matches(entry.name)) {
                if (!(flags & SnapshotNode::DirectNonZero) && TooNew(entry))
                    flags |= SnapshotNode::DirectNonZero;
                return;
            }
            flags |= SnapshotNode::DirectFiles;
            if (flags & SnapshotNode::DirectNonZero)
                return;
            // Where no size matters, any file counts as one with data.
            if (type != EntryType::RegularFile || !reader_.settings_.fileSizesMatter) {
                flags |= SnapshotNode::DirectNonZero;
                return;
            }
            // Looked up once the listing is over, and only while this folder
            // could still hold nothing but zero-byte files (most often the
            // first file settles it).
            if (!sizeKnown) {
                // Its age can't wait: the size look-up may never come.
                if (TooNew(entry))
                    flags |= SnapshotNode::DirectNonZero;
                else
                    worker_.unsized.Add(entry.name);
                return;
            }
            if (size != 0 || TooNew(entry))
                flags |= SnapshotNode::DirectNonZero;
        }

        // Whether the entry was modified after the age limit; one whose time
        // can't be read counts as new.
        bool TooNew(const FolderEntry& entry) const
        {
            const std::optional<std::int64_t>& limit = reader_.settings_.modifiedAtOrBefore;
            if (!limit)
                return false;
            if (entry.timeKnown)
                return entry.modified > *limit;
            EntryInfo info;
            return reader_.fs_.Inspect(folder_, entry.name, info) != 0 || info.modified > *limit;
        }

        std::uint16_t flags = 0;
        ListingMarks marks;

    private:
        Reader& reader_;
        Worker& worker_;
        Handle folder_;
    };

    // A folder being read, as the protected places ask about it.
    class ReadParent final : public ParentFolder {
    public:
        ReadParent(Reader& reader, Worker& worker, std::uint32_t index, const ListingMarks& marks)
            : reader_(reader), worker_(worker), index_(index), marks_(marks)
        {
        }
        bool IsMountRoot() override
        {
            if (index_ == 0)
                return reader_.settings_.rootIsMountRoot;
            return (LoadFlags(reader_.snapshot_.At(index_)) & SnapshotNode::MountPoint) != 0;
        }
        bool IsMaildir() override { return marks_.Maildir(); }
        bool IsGitRepository() override { return marks_.GitRepository(); }
        std::string PathOf(std::string_view name) override
        {
            std::string path = reader_.FolderPath(worker_, index_);
            path += reader_.settings_.separator;
            path += name;
            return path;
        }

    private:
        Reader& reader_;
        Worker& worker_;
        std::uint32_t index_;
        const ListingMarks& marks_;
    };

    // Takes the protected places out of a folder's subfolders: they are never
    // read, and the folder is marked as holding one.
    bool KeepOutProtected(Worker& worker, std::uint32_t index, const ListingMarks& marks)
    {
        ReadParent parent(*this, worker, index, marks);
        const std::size_t before = worker.children.size();
        std::erase_if(worker.children, [&](const ChildName& child) {
            return settings_.protectedPlaces->PlaceOf({child.name, child.length}, style_, parent) !=
                   ProtectedPlace::None;
        });
        return worker.children.size() != before;
    }

    std::uint16_t OrFlags(std::uint32_t index, std::uint16_t bits)
    {
        return std::atomic_ref<std::uint16_t>(snapshot_.At(index).flags).fetch_or(bits);
    }

    void ReaderDone()
    {
        if (readersLeft_.fetch_sub(1) == 1) {
            std::lock_guard lock(judgeMutex_);
            judgeWake_.notify_all();
        }
    }

    // Carries tree facts from a folder up to the root, stopping where they
    // are known already (every folder above knows them then too). A look
    // before each change: most of the time the folder above knows already.
    void Propagate(std::uint32_t index, std::uint16_t bits)
    {
        while (true) {
            bits &= static_cast<std::uint16_t>(~LoadFlags(snapshot_.At(index)));
            if (bits == 0)
                return;
            bits &= static_cast<std::uint16_t>(~OrFlags(index, bits));
            if (bits == 0 || index == 0)
                return;
            index = snapshot_.At(index).parent;
        }
    }

    // What a folder's own facts say of its tree.
    static std::uint16_t TreeFlagsOf(std::uint16_t flags)
    {
        using F = SnapshotNode;
        std::uint16_t tree = 0;
        if (flags & F::DirectFiles)
            tree |= F::TreeFiles;
        if (flags & F::DirectNonZero)
            tree |= F::TreeNonZero;
        if (flags & F::Failed)
            tree |= F::TreeIncomplete;
        if (flags & (F::MountPoint | F::HoldsProtected))
            tree |= F::TreeMount;
        return tree;
    }

    // The folder's own reading is over and found ownFlags; without
    // subfolders its tree is read too. One change of the folder's flags.
    void Settle(std::uint32_t index, std::uint16_t ownFlags, bool hasChildren)
    {
        if (!hasChildren) {
            Complete(index, ownFlags | SnapshotNode::Settled);
            return;
        }
        const std::uint16_t tree = TreeFlagsOf(ownFlags);
        OrFlags(index, ownFlags | tree | SnapshotNode::Settled);
        if (tree != 0 && index != 0)
            Propagate(snapshot_.At(index).parent, tree);
    }

    // The folder's whole tree is read (with extra, what it found of itself
    // when it has no subfolders): its tree flags are final, and the folder
    // above may be complete in turn.
    void Complete(std::uint32_t index, std::uint16_t extra)
    {
        using F = SnapshotNode;
        while (true) {
            SnapshotNode& node = snapshot_.At(index);
            const std::uint16_t flags = LoadFlags(node) | extra;
            std::uint16_t up = 0;
            std::uint16_t own = extra | F::Complete;
            if (flags & F::NotFolder) {
                up = F::TreeFiles | F::TreeNonZero;
            } else if (!(flags & F::Gone)) {
                own |= TreeFlagsOf(flags);
                const std::uint16_t tree = flags | own;
                if ((tree & F::Failed) || !(tree & F::kRuledOut))
                    own |= F::Interesting;
                up = (tree | own) & (F::TreeFiles | F::TreeNonZero | F::TreeIncomplete | F::TreeMount | F::Interesting);
            }
            if (index == 0) {
                OrFlags(index, own);
                return;
            }
            const std::uint32_t parent = node.parent;
            // What the folder above learns goes there before the count below
            // lets anyone call it complete.
            if ((up & F::Interesting) && !(LoadFlags(snapshot_.At(parent)) & F::Interesting))
                OrFlags(parent, F::Interesting);
            Propagate(parent, up & kEagerTreeFlags);
            OrFlags(index, own);
            std::atomic_ref<std::uint32_t> pending(snapshot_.At(parent).pending);
            const std::uint32_t before = pending.fetch_sub(1, std::memory_order_acq_rel);
            if (before == kLateSizes + 2) {
                // The last subfolder is read: the sizes left are the last
                // thing the folder waits for, unless the walk took them up.
                if (!LookUpLateSizes(parent))
                    return;
            } else if (before != 1) {
                return;
            }
            index = parent;
            extra = 0;
        }
    }

    struct Worker {
        unsigned index = 0;
        unsigned reads = 0;
        unsigned slowReads = 0;
        NameArena names;
        std::vector<ChildName> children;
        UnsizedFiles unsized;
        std::uint64_t progressCount = 0;
        std::vector<std::uint32_t> chain;
        // When the folder being read was taken up: the end of the read
        // before it, unless the reader waited for work in between (one look
        // at the clock a folder).
        std::chrono::steady_clock::time_point readStart;
    };

    struct Task {
        PendingFolder* parent;
        std::uint32_t node;
    };

    // A new place before next, holding folder (null: being read).
    ReadingPlace* InsertBefore(ReadingPlace* next, PendingFolder* folder)
    {
        ReadingPlace* place;
        if (sparePlaces_.empty()) {
            place = new ReadingPlace;
        } else {
            place = sparePlaces_.back();
            sparePlaces_.pop_back();
        }
        *place = ReadingPlace{folder, next->previous, next};
        next->previous->next = place;
        next->previous = place;
        return place;
    }

    void Unlink(ReadingPlace* place)
    {
        place->previous->next = place->next;
        place->next->previous = place->previous;
        sparePlaces_.push_back(place);
    }

    // The earliest place with a subfolder to hand out. The places being read
    // in front of it are at most one a reader.
    ReadingPlace* Earliest()
    {
        for (ReadingPlace* place = order_.next; place != &order_; place = place->next) {
            if (place->folder)
                return place;
        }
        return nullptr;
    }

    void Work(Worker& worker)
    {
        {
            std::unique_lock lock(mutex_);
            while (!halt_ && worker.index >= active_)
                grow_.wait(lock);
        }
        PendingFolder* produced = nullptr;
        ReadingPlace* place = nullptr;
        bool busy = false;
        bool waited = true;
        while (true) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                if (busy) {
                    --busy_;
                    busy = false;
                }
                if (place) {
                    if (produced) {
                        place->folder = produced;
                        produced = nullptr;
                        if (waiting_ > 0)
                            wake_.notify_one();
                    } else {
                        Unlink(place);
                    }
                    place = nullptr;
                }
                ReadingPlace* earliest = nullptr;
                while (!halt_ && !(earliest = Earliest()) && busy_ > 0) {
                    ++waiting_;
                    wake_.wait(lock);
                    --waiting_;
                    waited = true;
                }
                if (halt_ || !earliest) {
                    halt_ = true;
                    wake_.notify_all();
                    grow_.notify_all();
                    return;
                }
                if (stop_.load(std::memory_order_relaxed)) {
                    halt_ = true;
                    wake_.notify_all();
                    grow_.notify_all();
                    return;
                }
                PendingFolder* top = earliest->folder;
                task.parent = top;
                task.node = snapshot_.At(top->node).firstChild + top->next;
                // The subfolder's own subfolders come before its later
                // siblings, and after what its earlier siblings hold.
                place = InsertBefore(earliest, nullptr);
                if (++top->next == top->count)
                    Unlink(earliest);
                ++busy_;
                busy = true;
            }
            if (waited)
                worker.readStart = std::chrono::steady_clock::now();
            waited = false;
            produced = ReadChild(worker, task);
            const auto end = std::chrono::steady_clock::now();
            NoteRead(worker, end - worker.readStart);
            worker.readStart = end;
        }
    }

    // A read that took this long waited on the device, not on a processor.
    static constexpr auto kSlowRead = std::chrono::microseconds(500);

    // Counts reads in runs of 8: a run of which most waited on the device (a
    // cold cache) lets every reader in at once, one of which a quarter did
    // lets two more in.
    void NoteRead(Worker& worker, std::chrono::steady_clock::duration took)
    {
        if (took >= kSlowRead)
            ++worker.slowReads;
        if (++worker.reads < 8)
            return;
        const unsigned slow = worker.slowReads;
        worker.reads = worker.slowReads = 0;
        if (slow < 2)
            return;
        std::lock_guard lock(mutex_);
        const auto all = static_cast<unsigned>(workers_.size());
        if (active_ < all) {
            active_ = slow >= 5 ? all : std::min(all, active_ + 2);
            grow_.notify_all();
        }
    }

    PendingFolder* ReadChild(Worker& worker, const Task& task)
    {
        SnapshotNode& node = snapshot_.At(task.node);
        Handle handle = FileSystem::kNoHandle;
        int error;
        bool mayBeMountRoot = true;
        if (task.parent->handle != FileSystem::kNoHandle)
            error = fs_.OpenSubfolderWithinMount(task.parent->handle, node.Name(), handle, mayBeMountRoot);
        else
            error = OpenFromRoot(worker, task.node, handle);
        Release(task.parent);

        if (error != 0) {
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
        openFolders_.fetch_add(1, std::memory_order_relaxed);
        // A mount point and the folders above it can't be removed without
        // unmounting; the kernel's own file systems are not entered at all.
        FolderIdentity identity;
        if (mayBeMountRoot && fs_.Identify(handle, identity) == 0 &&
            (identity.mountRoot || (settings_.oneFileSystem && OtherFileSystem(identity)))) {
            OrFlags(task.node, SnapshotNode::MountPoint);
            Propagate(task.node, SnapshotNode::TreeMount);
            // Confined to one file system, the walk enters no other.
            if (identity.pseudoFileSystem || settings_.oneFileSystem) {
                CloseOwned(handle, true);
                Settle(task.node, SnapshotNode::Listed, false);
                return nullptr;
            }
        }
        return ReadFolder(worker, task.node, handle, /*ownsHandle=*/true);
    }

    bool OtherFileSystem(const FolderIdentity& identity) const
    {
        const FolderIdentity& root = settings_.rootIdentity;
        return identity.device != root.device ||
               (identity.mountId != 0 && root.mountId != 0 && identity.mountId != root.mountId);
    }

    std::uint32_t Depth(std::uint32_t index) const
    {
        std::uint32_t depth = 0;
        for (; index != 0; index = snapshot_.At(index).parent)
            ++depth;
        return depth;
    }

    // Lists one open folder, records its files and creates its children.
    // Returns the folder as pending when it has subfolders; otherwise its
    // handle is closed here.
    PendingFolder* ReadFolder(Worker& worker, std::uint32_t index, Handle handle, bool ownsHandle)
    {
        worker.children.clear();
        worker.unsized.Clear();
        Collector collector(*this, worker, handle);
        const int error = fs_.ListFolder(handle, collector);
        SnapshotNode& node = snapshot_.At(index);
        CountProgress(worker, index);
        if (error != 0) {
            RecordError(index, error);
            CloseOwned(handle, ownsHandle);
            Settle(index, SnapshotNode::Failed, false);
            return nullptr;
        }
        if (settings_.protectedPlaces && !worker.children.empty() && KeepOutProtected(worker, index, collector.marks))
            collector.flags |= SnapshotNode::HoldsProtected;
        if (LoadFlags(node) & SnapshotNode::DirectNonZero)
            collector.flags |= SnapshotNode::DirectNonZero; // too new itself
        // Past the limit, the folder gives up its handle once listed and its
        // children are opened step by step from the root instead.
        const bool keepsHandle = !ownsHandle || openFolders_.load(std::memory_order_relaxed) <= settings_.maxOpenFolders;
        // A folder with subfolders is most often ruled out by one of their
        // trees, which makes its own files' sizes matter no more: they wait
        // for those trees (LookUpLateSizes), and its handle stays open.
        const bool sizesLeft = !(collector.flags & SnapshotNode::DirectNonZero) && !worker.unsized.Empty();
        const bool sizesLate = sizesLeft && keepsHandle && !worker.children.empty() && worker.children.size() < kLateSizes;
        if (sizesLeft && !sizesLate)
            collector.flags |= LookUpSizes(handle, worker.unsized);
        if (worker.children.empty()) {
            CloseOwned(handle, ownsHandle);
            Settle(index, collector.flags | SnapshotNode::Listed, false);
            return nullptr;
        }
        // At the depth limit, the folders inside are not read: the tree is
        // incomplete, and neither this folder nor any above it can qualify.
        if (settings_.maxDepth && Depth(index) >= *settings_.maxDepth) {
            CloseOwned(handle, ownsHandle);
            Settle(index, collector.flags | SnapshotNode::Listed | SnapshotNode::TreeIncomplete, false);
            return nullptr;
        }

        std::sort(worker.children.begin(), worker.children.end(), [](const ChildName& a, const ChildName& b) {
            return FolderNameLess({a.name, a.length}, {b.name, b.length});
        });
        const auto count = static_cast<std::uint32_t>(worker.children.size());
        std::uint32_t first = 0;
        if (worker.children.size() > 0xFFFFFFFFu || !Reserve(count, first)) {
            RecordError(index, EOVERFLOW);
            CloseOwned(handle, ownsHandle);
            Settle(index, collector.flags | SnapshotNode::Failed, false);
            return nullptr;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const ChildName& child = worker.children[i];
            snapshot_.At(first + i) = SnapshotNode{child.name, index, 0, 0, child.length,
                                                   static_cast<std::uint16_t>(
                                                       (child.hidden ? SnapshotNode::Hidden : 0) |
                                                       (child.tooNew ? SnapshotNode::DirectNonZero : 0)),
                                                   0};
        }
        node.firstChild = first;
        node.childCount = count;
        // The sizes still to look up hold the folder back from being
        // complete, and its handle open, as one more child would; the mark
        // tells the last of its children to complete to look them up.
        const std::uint32_t late = sizesLate ? 1 : 0;
        node.pending = count + late + (sizesLate ? kLateSizes : 0);
        if (!keepsHandle) {
            CloseOwned(handle, true);
            handle = FileSystem::kNoHandle;
        }
        auto* pending = new PendingFolder{handle, ownsHandle, index, 0, count, {count + late}, {}};
        if (sizesLate) {
            pending->unsized = std::move(worker.unsized);
            worker.unsized.Clear();
            std::lock_guard lock(lateMutex_);
            late_.emplace(index, pending);
        }
        Settle(index, collector.flags | SnapshotNode::Listed, true);
        return pending;
    }

    // DirectNonZero unless every file named is a regular file of 0 bytes.
    std::uint16_t LookUpSizes(Handle folder, const UnsizedFiles& names)
    {
        const bool data = names.AnyOf([&](std::string_view name) {
            EntryInfo info;
            return fs_.Inspect(folder, name, info) != 0 || info.type != EntryType::RegularFile || info.size != 0;
        });
        return data ? std::uint16_t{SnapshotNode::DirectNonZero} : std::uint16_t{0};
    }

    // The sizes a folder kept for when its subfolders' trees are read, or
    // for when the walk behind the readers can't go on without them: none
    // are looked up when a file with data was found below it, as its own
    // files can change nothing then. Whoever takes them up first looks them
    // up; true when that left the folder complete but for its own flags.
    bool LookUpLateSizes(std::uint32_t index)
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
        if (!(LoadFlags(snapshot_.At(index)) & SnapshotNode::TreeNonZero) &&
            LookUpSizes(folder->handle, folder->unsized)) {
            OrFlags(index, SnapshotNode::DirectNonZero | SnapshotNode::TreeNonZero);
            if (index != 0)
                Propagate(snapshot_.At(index).parent, SnapshotNode::TreeNonZero);
        }
        Release(folder);
        std::atomic_ref<std::uint32_t> pending(snapshot_.At(index).pending);
        return pending.fetch_sub(kLateSizes + 1, std::memory_order_acq_rel) == kLateSizes + 1;
    }

    int OpenFromRoot(Worker& worker, std::uint32_t index, Handle& handle)
    {
        worker.chain.clear();
        for (std::uint32_t at = index; at != 0; at = snapshot_.At(at).parent)
            worker.chain.push_back(at);
        Handle current = root_;
        for (auto it = worker.chain.rbegin(); it != worker.chain.rend(); ++it) {
            Handle next = FileSystem::kNoHandle;
            const int error = fs_.OpenSubfolder(current, snapshot_.At(*it).Name(), next);
            if (current != root_)
                fs_.CloseFolder(current);
            if (error != 0)
                return error;
            current = next;
        }
        handle = current;
        return 0;
    }

    void Release(PendingFolder* folder)
    {
        if (folder->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Finish(folder);
    }

    void Finish(PendingFolder* folder)
    {
        if (folder->handle != FileSystem::kNoHandle)
            CloseOwned(folder->handle, folder->ownsHandle);
        delete folder;
    }

    void CloseOwned(Handle handle, bool owns)
    {
        if (!owns)
            return;
        fs_.CloseFolder(handle);
        openFolders_.fetch_sub(1, std::memory_order_relaxed);
    }

    // Why a folder failed, for the failure report.
    void RecordError(std::uint32_t index, int error)
    {
        {
            std::lock_guard lock(snapshot_.errorsMutex_);
            snapshot_.errors_[index] = error;
        }
    }

    bool Reserve(std::uint32_t count, std::uint32_t& first)
    {
        const std::uint64_t start = nextIndex_.fetch_add(count, std::memory_order_relaxed);
        const std::uint64_t end = start + count;
        if (end > kNoParent) {
            nextIndex_.fetch_sub(count, std::memory_order_relaxed);
            return false;
        }
        for (std::uint64_t chunk = start >> kChunkBits; chunk <= (end - 1) >> kChunkBits; ++chunk) {
            std::atomic<SnapshotNode*>& slot = snapshot_.chunks_[chunk];
            if (slot.load(std::memory_order_acquire))
                continue;
            auto* fresh = new SnapshotNode[kChunkSize]; // left untouched until used
            SnapshotNode* expected = nullptr;
            if (!slot.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
                delete[] fresh;
        }
        first = static_cast<std::uint32_t>(start);
        return true;
    }

    // Counts the folder, and now and then shows it as the one being read:
    // often enough that every repaint of the window finds a fresh one, also
    // while a slow disk takes a while over each folder.
    void CountProgress(Worker& worker, std::uint32_t index)
    {
        ScanProgress* progress = settings_.progress;
        if (!progress)
            return;
        if ((++worker.progressCount & 63) == 0) {
            progress->AddFoldersRead(worker.progressCount);
            worker.progressCount = 0;
        }
        using namespace std::chrono;
        const auto now = duration_cast<milliseconds>(worker.readStart.time_since_epoch()).count();
        auto last = lastPathShown_.load(std::memory_order_relaxed);
        if (now - last < 10 || !lastPathShown_.compare_exchange_strong(last, now, std::memory_order_relaxed))
            return;
        progress->SetCurrentPath(FolderPath(worker, index));
    }

    std::string FolderPath(Worker& worker, std::uint32_t index)
    {
        worker.chain.clear();
        for (std::uint32_t at = index; at != 0; at = snapshot_.At(at).parent)
            worker.chain.push_back(at);
        std::string path = settings_.progressPrefix;
        for (auto it = worker.chain.rbegin(); it != worker.chain.rend(); ++it) {
            path += settings_.separator;
            path += snapshot_.At(*it).Name();
        }
        return path;
    }

    FolderSnapshot& snapshot_;
    FileSystem& fs_;
    Handle root_;
    const std::atomic<bool>& stop_;
    const Settings& settings_;
    const PathStyle style_;
    std::vector<Worker> workers_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable grow_;
    unsigned active_ = 1; // readers that may take folders
    ReadingPlace order_{nullptr, nullptr, nullptr}; // the list's ends: order_.next is the earliest
    std::vector<ReadingPlace*> sparePlaces_;
    int busy_ = 0;
    int waiting_ = 0;
    bool halt_ = false;

    std::atomic<std::uint64_t> nextIndex_{0};
    std::atomic<std::size_t> openFolders_{0};
    std::atomic<long long> lastPathShown_{0};

    std::mutex lateMutex_;
    std::unordered_map<std::uint32_t, PendingFolder*> late_; // folders whose sizes wait for their trees

    std::vector<std::thread> helpers_;
    std::atomic<int> readersLeft_{0};
    std::mutex judgeMutex_;
    std::condition_variable judgeWake_;
};

FolderSnapshot::FolderSnapshot(FileSystem& fileSystem, FileSystem::Handle root, const std::atomic<bool>& stop,
                               const Settings& settings)
    : chunks_(new std::atomic<SnapshotNode*>[kMaxChunks]()), settings_(settings)
{
    reader_ = std::make_unique<Reader>(*this, fileSystem, root, stop, settings_);
    reader_->Start(/*callerReads=*/!settings_.resultsAsRead);
    if (!settings_.resultsAsRead)
        Finish();
}

FolderSnapshot::~FolderSnapshot()
{
    Finish();
    for (std::size_t i = 0; i < kMaxChunks; ++i)
        delete[] chunks_[i].load(std::memory_order_relaxed);
}

void FolderSnapshot::Finish()
{
    if (finished_)
        return;
    reader_->Join();
    reader_.reset();
    // Read as the walk goes, every folder's tree is settled by the readers
    // themselves; only a stop leaves some to work out here. Read first and
    // judged after, the sweep is the whole judgement.
    if (!settings_.resultsAsRead || !(At(0).flags & SnapshotNode::Complete))
        Aggregate();
    finished_ = true;
}

std::uint16_t FolderSnapshot::WaitDecided(std::uint32_t index)
{
    return Wait(index, false);
}

std::uint16_t FolderSnapshot::WaitSettled(std::uint32_t index)
{
    return Wait(index, true);
}

std::uint16_t FolderSnapshot::Wait(std::uint32_t index, bool settledIsEnough)
{
    if (!finished_) {
        const std::uint16_t flags = reader_->WaitFor(index, settledIsEnough);
        if (Reader::Decided(flags, settledIsEnough))
            return flags;
        Finish();
    }
    return At(index).flags;
}

SnapshotNode& FolderSnapshot::At(std::uint32_t index) const
{
    return chunks_[index >> kChunkBits].load(std::memory_order_relaxed)[index & (kChunkSize - 1)];
}

const SnapshotNode& FolderSnapshot::Node(std::uint32_t index) const
{
    return At(index);
}

int FolderSnapshot::ErrorOf(std::uint32_t index) const
{
    std::lock_guard lock(errorsMutex_);
    auto it = errors_.find(index);
    return it != errors_.end() ? it->second : 0;
}

// Children always come after their parent, so one backward sweep carries
// every tree fact up to the root.
void FolderSnapshot::Aggregate()
{
    using F = SnapshotNode;
    for (std::size_t i = size_; i-- > 0;) {
        SnapshotNode& node = At(static_cast<std::uint32_t>(i));
        node.flags |= F::Complete; // nothing is read any more
        std::uint16_t up = 0; // what the parent learns of its tree from this node
        if (node.Has(F::NotFolder)) {
            up = F::TreeFiles | F::TreeNonZero;
        } else if (!node.Has(F::Gone)) {
            if (node.Has(F::DirectFiles))
                node.flags |= F::TreeFiles;
            if (node.Has(F::DirectNonZero))
                node.flags |= F::TreeNonZero;
            if (!node.Has(F::Listed) || node.Has(F::Failed))
                node.flags |= F::TreeIncomplete;
            if (node.Has(F::MountPoint) || node.Has(F::HoldsProtected))
                node.flags |= F::TreeMount;
            if (node.Has(F::Failed) || !node.Has(F::kRuledOut))
                node.flags |= F::Interesting;
            up = node.flags & (F::TreeFiles | F::TreeNonZero | F::TreeIncomplete | F::TreeMount | F::Interesting);
        }
        if (i != 0)
            At(node.parent).flags |= up;
    }
}

} // namespace hm
