#include "scan/folder_snapshot.h"

#include "scan/folder_rules.h"
#include "scan/scan_engine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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
};

struct ChildName {
    const char* name;
    std::uint16_t length;
    bool hidden;
};

} // namespace

// The shared state of one read: a LIFO of folders with children still to be
// read, so the walk stays depth-first and the open handles few.
class FolderSnapshot::Reader {
public:
    Reader(FolderSnapshot& snapshot, FileSystem& fileSystem, Handle root, const std::atomic<bool>& stop,
           const Settings& settings)
        : snapshot_(snapshot), fs_(fileSystem), root_(root), stop_(stop), settings_(settings),
          workers_(std::max(1u, settings.threads))
    {
    }

    void Run()
    {
        // Node 0: the root.
        std::uint32_t rootIndex = 0;
        Reserve(1, rootIndex);
        SnapshotNode& root = snapshot_.At(0);
        root = SnapshotNode{"", kNoParent, 0, 0, 0, 0};
        openFolders_.store(1, std::memory_order_relaxed);

        Worker& first = workers_[0];
        PendingFolder* pending = ReadFolder(first, 0, root_, /*ownsHandle=*/false);
        if (pending) {
            stack_.push_back(pending);
            std::vector<std::thread> helpers;
            for (std::size_t i = 1; i < workers_.size(); ++i)
                helpers.emplace_back([this, i] { Work(workers_[i]); });
            Work(first);
            for (std::thread& helper : helpers)
                helper.join();
        }
        // Whatever a stop left behind.
        for (PendingFolder* left : stack_)
            Finish(left);
        stack_.clear();
        fs_.CloseFolder(root_);

        for (Worker& worker : workers_) {
            if (worker.progressCount && settings_.progress)
                settings_.progress->AddFoldersRead(worker.progressCount);
            for (auto& error : worker.errors)
                snapshot_.errors_.push_back(error);
            for (auto& block : worker.names.TakeBlocks())
                snapshot_.nameBlocks_.push_back(std::move(block));
        }
        std::sort(snapshot_.errors_.begin(), snapshot_.errors_.end());
        snapshot_.stopped_ = stopped_;
        snapshot_.size_ = static_cast<std::size_t>(nextIndex_.load(std::memory_order_relaxed));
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
                worker_.children.push_back(ChildName{worker_.names.Add(entry.name),
                                                     static_cast<std::uint16_t>(entry.name.size()),
                                                     entry.hidden});
                return;
            }
            flags |= SnapshotNode::DirectFiles;
            if (flags & SnapshotNode::DirectNonZero)
                return;
            if (type != EntryType::RegularFile) {
                flags |= SnapshotNode::DirectNonZero;
                return;
            }
            // Only while this folder could still hold nothing but zero-byte
            // files: in most folders the first file already settles it.
            if (!sizeKnown) {
                EntryInfo info;
                if (reader_.fs_.Inspect(folder_, entry.name, info) != 0 || info.type != EntryType::RegularFile) {
                    flags |= SnapshotNode::DirectNonZero;
                    return;
                }
                size = info.size;
            }
            if (size != 0)
                flags |= SnapshotNode::DirectNonZero;
        }

        std::uint16_t flags = 0;

    private:
        Reader& reader_;
        Worker& worker_;
        Handle folder_;
    };

    struct Worker {
        NameArena names;
        std::vector<ChildName> children;
        std::vector<std::pair<std::uint32_t, int>> errors;
        std::uint64_t progressCount = 0;
        std::vector<std::uint32_t> chain;
    };

    struct Task {
        PendingFolder* parent;
        std::uint32_t node;
    };

    void Work(Worker& worker)
    {
        PendingFolder* produced = nullptr;
        bool busy = false;
        while (true) {
            Task task;
            {
                std::unique_lock lock(mutex_);
                if (busy) {
                    --busy_;
                    busy = false;
                }
                if (produced) {
                    stack_.push_back(produced);
                    produced = nullptr;
                    if (waiting_ > 0)
                        wake_.notify_one();
                }
                while (!halt_ && stack_.empty() && busy_ > 0) {
                    ++waiting_;
                    wake_.wait(lock);
                    --waiting_;
                }
                if (halt_ || stack_.empty()) {
                    halt_ = true;
                    wake_.notify_all();
                    return;
                }
                if (stop_.load(std::memory_order_relaxed)) {
                    halt_ = stopped_ = true;
                    wake_.notify_all();
                    return;
                }
                PendingFolder* top = stack_.back();
                task.parent = top;
                task.node = snapshot_.At(top->node).firstChild + top->next;
                if (++top->next == top->count)
                    stack_.pop_back();
                ++busy_;
                busy = true;
            }
            produced = ReadChild(worker, task);
        }
    }

    PendingFolder* ReadChild(Worker& worker, const Task& task)
    {
        SnapshotNode& node = snapshot_.At(task.node);
        Handle handle = FileSystem::kNoHandle;
        int error;
        if (task.parent->handle != FileSystem::kNoHandle)
            error = fs_.OpenSubfolder(task.parent->handle, node.Name(), handle);
        else
            error = OpenFromRoot(worker, task.node, handle);
        Release(task.parent);

        if (error != 0) {
            if (error == ENOENT)
                node.flags |= SnapshotNode::Gone;
            else if (error == ELOOP || error == ENOTDIR)
                node.flags |= SnapshotNode::NotFolder;
            else
                Fail(worker, task.node, error);
            return nullptr;
        }
        openFolders_.fetch_add(1, std::memory_order_relaxed);
        // A mount point and the folders above it can't be removed without
        // unmounting; the kernel's own file systems are not entered at all.
        FolderIdentity identity;
        if (fs_.Identify(handle, identity) == 0 && identity.mountRoot) {
            node.flags |= SnapshotNode::MountPoint;
            if (identity.pseudoFileSystem) {
                node.flags |= SnapshotNode::Listed;
                CloseOwned(handle, true);
                return nullptr;
            }
        }
        return ReadFolder(worker, task.node, handle, /*ownsHandle=*/true);
    }

    // Lists one open folder, records its files and creates its children.
    // Returns the folder as pending when it has subfolders; otherwise its
    // handle is closed here.
    PendingFolder* ReadFolder(Worker& worker, std::uint32_t index, Handle handle, bool ownsHandle)
    {
        worker.children.clear();
        Collector collector(*this, worker, handle);
        const int error = fs_.ListFolder(handle, collector);
        SnapshotNode& node = snapshot_.At(index);
        CountProgress(worker, index);
        if (error != 0) {
            Fail(worker, index, error);
            CloseOwned(handle, ownsHandle);
            return nullptr;
        }
        node.flags |= collector.flags;
        if (worker.children.empty()) {
            node.flags |= SnapshotNode::Listed;
            CloseOwned(handle, ownsHandle);
            return nullptr;
        }

        std::sort(worker.children.begin(), worker.children.end(), [](const ChildName& a, const ChildName& b) {
            return FolderNameLess({a.name, a.length}, {b.name, b.length});
        });
        const auto count = static_cast<std::uint32_t>(worker.children.size());
        std::uint32_t first = 0;
        if (worker.children.size() > 0xFFFFFFFFu || !Reserve(count, first)) {
            Fail(worker, index, EOVERFLOW);
            CloseOwned(handle, ownsHandle);
            return nullptr;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const ChildName& child = worker.children[i];
            snapshot_.At(first + i) = SnapshotNode{child.name, index, 0, 0, child.length,
                                                   child.hidden ? std::uint16_t{SnapshotNode::Hidden}
                                                                : std::uint16_t{0}};
        }
        node.firstChild = first;
        node.childCount = count;
        node.flags |= SnapshotNode::Listed;

        // Past the limit, the folder gives up its handle and its children are
        // opened step by step from the root instead.
        if (ownsHandle && openFolders_.load(std::memory_order_relaxed) > settings_.maxOpenFolders) {
            CloseOwned(handle, true);
            handle = FileSystem::kNoHandle;
        }
        return new PendingFolder{handle, ownsHandle, index, 0, count, {count}};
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

    void Fail(Worker& worker, std::uint32_t index, int error)
    {
        snapshot_.At(index).flags |= SnapshotNode::Failed;
        worker.errors.emplace_back(index, error);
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

    void CountProgress(Worker& worker, std::uint32_t index)
    {
        ScanProgress* progress = settings_.progress;
        if (!progress || (++worker.progressCount & 255) != 0)
            return;
        progress->AddFoldersRead(worker.progressCount);
        worker.progressCount = 0;
        using namespace std::chrono;
        const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        auto last = lastPathShown_.load(std::memory_order_relaxed);
        if (now - last < 10 || !lastPathShown_.compare_exchange_strong(last, now, std::memory_order_relaxed))
            return;
        worker.chain.clear();
        for (std::uint32_t at = index; at != 0; at = snapshot_.At(at).parent)
            worker.chain.push_back(at);
        std::string path = settings_.progressPrefix;
        for (auto it = worker.chain.rbegin(); it != worker.chain.rend(); ++it) {
            path += settings_.separator;
            path += snapshot_.At(*it).Name();
        }
        progress->SetCurrentPath(std::move(path));
    }

    FolderSnapshot& snapshot_;
    FileSystem& fs_;
    Handle root_;
    const std::atomic<bool>& stop_;
    const Settings& settings_;
    std::vector<Worker> workers_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<PendingFolder*> stack_;
    int busy_ = 0;
    int waiting_ = 0;
    bool halt_ = false;
    bool stopped_ = false;

    std::atomic<std::uint64_t> nextIndex_{0};
    std::atomic<std::size_t> openFolders_{0};
    std::atomic<long long> lastPathShown_{0};
};

FolderSnapshot::FolderSnapshot(FileSystem& fileSystem, FileSystem::Handle root, const std::atomic<bool>& stop,
                               const Settings& settings)
    : chunks_(new std::atomic<SnapshotNode*>[kMaxChunks]())
{
    Reader reader(*this, fileSystem, root, stop, settings);
    reader.Run();
    Aggregate();
}

FolderSnapshot::~FolderSnapshot()
{
    for (std::size_t i = 0; i < kMaxChunks; ++i)
        delete[] chunks_[i].load(std::memory_order_relaxed);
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
    auto it = std::lower_bound(errors_.begin(), errors_.end(), std::make_pair(index, 0));
    return (it != errors_.end() && it->first == index) ? it->second : 0;
}

// Children always come after their parent, so one backward sweep carries
// every tree fact up to the root.
void FolderSnapshot::Aggregate()
{
    using F = SnapshotNode;
    for (std::size_t i = size_; i-- > 0;) {
        SnapshotNode& node = At(static_cast<std::uint32_t>(i));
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
            if (node.Has(F::MountPoint))
                node.flags |= F::TreeMount;
            if (node.Has(F::Failed) || !node.Has(F::TreeIncomplete | F::TreeNonZero | F::TreeMount))
                node.flags |= F::Interesting;
            up = node.flags & (F::TreeFiles | F::TreeNonZero | F::TreeIncomplete | F::TreeMount | F::Interesting);
        }
        if (i != 0)
            At(node.parent).flags |= up;
    }
}

} // namespace hm
