#pragma once

// The inside of FolderSnapshot: its reader pool, shared by the files that
// implement it (snapshot_reader.cpp, snapshot_listing.cpp, snapshot_flags.cpp
// and folder_snapshot.cpp), and the small pieces it keeps its state in.

#include "scan/folder_on_disk.h"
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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hm {
namespace snapshot_parts {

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
    // With the handle given up: which folder was read, for proving the one
    // opened again by name is it (or why that can't be told).
    FolderIdentity identity{};
    int identifyError = 0;
    bool junkSeen = false;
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
inline constexpr std::uint16_t kEagerTreeFlags = SnapshotNode::TreeFiles | SnapshotNode::kRuledOut;
inline constexpr auto kLookAgain = std::chrono::milliseconds(2);
// Marks the count of a folder's children still being read while sizes of its
// own files wait for them.
inline constexpr std::uint32_t kLateSizes = 1u << 31;

inline std::uint16_t LoadFlags(const SnapshotNode& node)
{
    return std::atomic_ref<std::uint16_t>(const_cast<std::uint16_t&>(node.flags)).load(std::memory_order_acquire);
}

struct ChildName {
    const char* name;
    std::uint16_t length;
    bool hidden;
    bool tooNew;
    bool kept; // kept itself (what lies in it is read as anywhere else)
};

} // namespace snapshot_parts
using namespace snapshot_parts;

// The shared state of one read: the folders with children still to be read,
// in result order. Every reader takes the earliest subfolder not yet taken, so
// one reader alone goes depth first, several go depth first through the
// earliest part together and the first results are read first; the folders
// waiting with open handles are no more than the ancestors of those being
// read.
class FolderSnapshot::Reader {
public:
    Reader(FolderSnapshot& snapshot, FileSystem& fileSystem, Handle root, const std::atomic<bool>& stop,
           const Settings& settings);

    // Reads the root; then the helpers read the rest. With callerReads the
    // calling thread reads with them and Start returns when all is read.
    void Start(bool callerReads);

    // Waits for the helpers and hands their gains to the snapshot.
    void Join();

    bool Reading() const { return readersLeft_.load() > 0; }

    // For the walk behind the readers: waits until the node is decided or
    // the reading is over, and returns its flags as they stand.
    std::uint16_t WaitFor(std::uint32_t index, bool settledIsEnough);

    static bool Decided(std::uint16_t flags, bool settledIsEnough = false);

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
            // What is known of the entry: what the listing gave, and what one
            // look-up adds once something needs it (never two for one entry).
            Known known{entry.type, entry.sizeKnown, entry.size, entry.timeKnown, entry.modified, false};
            if (known.type == EntryType::Unknown) {
                if (LookUp(entry, known) != 0)
                    return; // the folder is not read completely (failure)
            }
            if (known.type == EntryType::Folder && entry.name.size() <= 0xFFFF) {
                marks.Note(entry.name, true, reader_.style_);
                worker_.children.push_back(ChildName{worker_.names.Add(entry.name),
                                                     static_cast<std::uint16_t>(entry.name.size()),
                                                     entry.hidden, TooNew(entry, known), false});
                return;
            }
            marks.Note(entry.name, false, reader_.style_);
            // A file whose job is to keep its folder holds it as data would.
            if (!(flags & SnapshotNode::DirectNonZero) && IsPlaceholderFile(entry.name, reader_.style_)) {
                flags |= SnapshotNode::DirectFiles | SnapshotNode::DirectNonZero;
                return;
            }
            // A junk file doesn't count, but its age does.
            if (reader_.settings_.junk && known.type == EntryType::RegularFile &&
                reader_.settings_.junk->Matches(entry.name)) {
                if (!(flags & SnapshotNode::DirectNonZero) && TooNew(entry, known))
                    flags |= SnapshotNode::DirectNonZero;
                junkSeen = true;
                return;
            }
            flags |= SnapshotNode::DirectFiles;
            if (flags & SnapshotNode::DirectNonZero)
                return;
            // Where no size matters, any file counts as one with data.
            if (known.type != EntryType::RegularFile || !reader_.settings_.fileSizesMatter) {
                flags |= SnapshotNode::DirectNonZero;
                return;
            }
            // Its age can't wait (the size look-up may never come); judging
            // it looks the size up too.
            if (TooNew(entry, known)) {
                flags |= SnapshotNode::DirectNonZero;
                return;
            }
            // Otherwise looked up once the listing is over, and only while
            // this folder could still hold nothing but zero-byte files (most
            // often the first file settles it).
            if (!known.sizeKnown) {
                worker_.unsized.Add(entry.name);
                return;
            }
            if (known.size != 0)
                flags |= SnapshotNode::DirectNonZero;
        }

        struct Known {
            EntryType type;
            bool sizeKnown;
            std::uint64_t size;
            bool timeKnown;
            std::int64_t modified;
            bool lookedUp;
        };

        bool MoreWanted() const override { return !reader_.Stopped(); }

        // Looks the entry up once; an entry whose type can't be told counts
        // as a file, never as nothing, and one whose time can't be read as new.
        // Whatever the reason (gone since the listing, too), a look-up that
        // fails leaves the folder not read completely.
        int LookUp(const FolderEntry& entry, Known& known)
        {
            EntryInfo info;
            const int error = reader_.Retried([&] { return reader_.fs_.Inspect(folder_, entry.name, info); });
            known.lookedUp = true;
            if (error != 0) {
                if (failure == 0)
                    failure = error;
                if (known.type == EntryType::Unknown)
                    known.type = EntryType::Other;
                return error;
            }
            if (known.type == EntryType::Unknown)
                known.type = info.type;
            known.sizeKnown = true;
            known.size = info.size;
            known.timeKnown = true;
            known.modified = info.modified;
            return 0;
        }

        // Whether the entry was modified after the age limit; one whose time
        // can't be read counts as new.
        bool TooNew(const FolderEntry& entry, Known& known)
        {
            const std::optional<std::int64_t>& limit = reader_.settings_.modifiedAtOrBefore;
            if (!limit)
                return false;
            if (!known.timeKnown && !known.lookedUp)
                LookUp(entry, known);
            return !known.timeKnown || known.modified > *limit;
        }

        std::uint16_t flags = 0;
        ListingMarks marks;
        int failure = 0; // the first look-up that failed
        bool junkSeen = false;

    private:
        Reader& reader_;
        Worker& worker_;
        Handle folder_;
    };

    // A folder being read, as the protected places ask about it: from its
    // listing, and through its handle where a rule needs a look-up.
    class ReadParent final : public ParentFolder {
    public:
        ReadParent(Reader& reader, Worker& worker, std::uint32_t index, const ListingMarks& marks, Handle handle)
            : reader_(reader), worker_(worker), index_(index), marks_(marks), handle_(handle)
        {
        }
        bool IsMountRoot() override
        {
            if (index_ == 0)
                return reader_.settings_.rootIsMountRoot;
            return (LoadFlags(reader_.snapshot_.At(index_)) & SnapshotNode::MountPoint) != 0;
        }
        bool Holds(Marker marker) override { return marks_.Has(marker); }
        bool HoldsAt(std::initializer_list<std::string_view> path) override
        {
            return HoldsAtThrough(reader_.fs_, handle_, path);
        }
        bool ReadFile(std::string_view name, std::string& content) override
        {
            return ReadFileThrough(reader_.fs_, handle_, name, content);
        }
        std::string PathOf(std::string_view name) override
        {
            std::string path = reader_.FolderPath(worker_, index_);
            if (!name.empty()) {
                path += reader_.settings_.separator;
                path += name;
            } else if (path.empty()) {
                path += reader_.settings_.separator; // the root of it all
            }
            return path;
        }

    private:
        Reader& reader_;
        Worker& worker_;
        std::uint32_t index_;
        const ListingMarks& marks_;
        Handle handle_;
    };

    // Takes the protected places out of a folder's subfolders: those kept
    // whole are never read, those kept themselves are marked, and the folder
    // is marked as holding one. submodules: the paths below the folder that
    // git keeps for its submodules.
    bool KeepOutProtected(Worker& worker, std::uint32_t index, ReadParent& parent,
                          const std::vector<std::string>& submodules);
    // The submodule paths the folder was handed from above, taken out.
    std::vector<std::string> TakeSubmodules(std::uint32_t index);
    // Hands the submodule paths below the folder's children to them.
    void PassSubmodules(std::uint32_t first, std::uint32_t count, const std::vector<std::string>& submodules);

    std::uint16_t OrFlags(std::uint32_t index, std::uint16_t bits);

    void ReaderDone();

    // Carries tree facts from a folder up to the root, stopping where they
    // are known already (every folder above knows them then too). A look
    // before each change: most of the time the folder above knows already.
    void Propagate(std::uint32_t index, std::uint16_t bits);

    // What a folder's own facts say of its tree.
    static std::uint16_t TreeFlagsOf(std::uint16_t flags);

    // The folder's own reading is over and found ownFlags; without
    // subfolders its tree is read too. One change of the folder's flags.
    void Settle(std::uint32_t index, std::uint16_t ownFlags, bool hasChildren);

    // The folder's whole tree is read (with extra, what it found of itself
    // when it has no subfolders): its tree flags are final, and the folder
    // above may be complete in turn.
    void Complete(std::uint32_t index, std::uint16_t extra);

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
    ReadingPlace* InsertBefore(ReadingPlace* next, PendingFolder* folder);

    void Unlink(ReadingPlace* place);

    // The earliest place with a subfolder to hand out. The places being read
    // in front of it are at most one a reader.
    ReadingPlace* Earliest();

    void Work(Worker& worker);

    // A read that took this long waited on the device, not on a processor.
    static constexpr auto kSlowRead = std::chrono::microseconds(500);

    // Counts reads in runs of 8: a run of which most waited on the device (a
    // cold cache) lets every reader in at once, one of which a quarter did
    // lets two more in.
    void NoteRead(Worker& worker, std::chrono::steady_clock::duration took);

    PendingFolder* ReadChild(Worker& worker, const Task& task);

    bool OtherFileSystem(const FolderIdentity& identity) const;

    std::uint32_t Depth(std::uint32_t index) const;

    // Lists one open folder, records its files and creates its children.
    // Returns the folder as pending when it has subfolders; otherwise its
    // handle is closed here.
    PendingFolder* ReadFolder(Worker& worker, std::uint32_t index, Handle handle, bool ownsHandle);

    // DirectNonZero unless every file named is a regular file of 0 bytes;
    // Failed (the error recorded) when one can't be looked up, and
    // TreeIncomplete when a stop came first.
    std::uint16_t LookUpSizes(std::uint32_t index, Handle folder, const UnsizedFiles& names);

    bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

    // A call of the file system, made again when the system says it was
    // interrupted (EINTR) or asks to try again (EAGAIN), a few times and
    // never once a stop has come: then ECANCELED, as it is before any call.
    template <typename Call>
    int Retried(Call call) const
    {
        for (int attempt = 1;; ++attempt) {
            if (Stopped())
                return ECANCELED;
            const int error = call();
            if ((error != EINTR && error != EAGAIN) || attempt == kCallAttempts)
                return error;
            if (error == EAGAIN)
                std::this_thread::sleep_for(kTryAgainPause * attempt);
        }
    }
    static constexpr int kCallAttempts = 8;
    static constexpr auto kTryAgainPause = std::chrono::milliseconds(5);

    // A folder left unread by a stop: its tree, and every tree above it, is
    // incomplete.
    void Abandon(std::uint32_t index);

    // Whether a folder's own files leave it empty only because they are of
    // 0 bytes or junk: such a judgement rests on a listing and look-ups made
    // at different moments, and is made again (Recheck).
    static bool NeedsRecheck(std::uint16_t flags, bool junkSeen);
    // Reads the folder once more between two looks at its change time, up to
    // kRereads times until the two agree: 0 when it still holds nothing but
    // such files and its subfolders are those read, DirectNonZero when it
    // holds data now, Failed when it kept changing or a call failed (the
    // error recorded), TreeIncomplete after a stop.
    std::uint16_t Recheck(std::uint32_t index, Handle folder);
    static constexpr int kRereads = 3;
    class Rechecker;

    // The sizes a folder kept for when its subfolders' trees are read, or
    // for when the walk behind the readers can't go on without them: none
    // are looked up when a file with data was found below it, as its own
    // files can change nothing then. Whoever takes them up first looks them
    // up; true when that left the folder complete but for its own flags.
    bool LookUpLateSizes(std::uint32_t index);

    // Opens the folder of a pending folder that gave up its handle again,
    // step by step from the root by name, and proves it is the folder that
    // was read (device and inode); kNotTheOneRead when another folder
    // stands there now. Nothing read through another counts.
    int OpenFromRoot(Worker& worker, const PendingFolder& folder, Handle& handle);

    void Release(PendingFolder* folder);

    void Finish(PendingFolder* folder);

    void CloseOwned(Handle handle, bool owns);

    // Why a folder failed, for the failure report.
    void RecordError(std::uint32_t index, int error);
    // A protected place kept in the folder (name empty: the folder itself).
    void RecordKept(std::uint32_t index, std::string_view name, ProtectedPlace place);

    bool Reserve(std::uint32_t count, std::uint32_t& first);

    // Counts the folder, and now and then shows it as the one being read:
    // often enough that every repaint of the window finds a fresh one, also
    // while a slow disk takes a while over each folder.
    void CountProgress(Worker& worker, std::uint32_t index);

    std::string FolderPath(Worker& worker, std::uint32_t index);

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

    std::mutex submodulesMutex_;
    std::unordered_map<std::uint32_t, std::vector<std::string>> submodules_; // by the folder they lie below
    std::atomic<std::size_t> submodulesWaiting_{0};

    std::mutex lateMutex_;
    std::unordered_map<std::uint32_t, PendingFolder*> late_; // folders whose sizes wait for their trees

    std::vector<std::thread> helpers_;
    std::atomic<int> readersLeft_{0};
    std::mutex judgeMutex_;
    std::condition_variable judgeWake_;
};

} // namespace hm
