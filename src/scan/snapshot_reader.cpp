#include "scan/snapshot_reader.h"

// The reader pool and the reading order: readers take the earliest folder
// still to be read, in result order.

namespace hm {

FolderSnapshot::Reader::Reader(FolderSnapshot& snapshot, FileSystem& fileSystem, Handle root, const std::atomic<bool>& stop,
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

void FolderSnapshot::Reader::Start(bool callerReads)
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

void FolderSnapshot::Reader::Join()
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

std::uint16_t FolderSnapshot::Reader::WaitFor(std::uint32_t index, bool settledIsEnough)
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

void FolderSnapshot::Reader::ReaderDone()
{
    if (readersLeft_.fetch_sub(1) == 1) {
        std::lock_guard lock(judgeMutex_);
        judgeWake_.notify_all();
    }
}

ReadingPlace* FolderSnapshot::Reader::InsertBefore(ReadingPlace* next, PendingFolder* folder)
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

void FolderSnapshot::Reader::Unlink(ReadingPlace* place)
{
    place->previous->next = place->next;
    place->next->previous = place->previous;
    sparePlaces_.push_back(place);
}

ReadingPlace* FolderSnapshot::Reader::Earliest()
{
    for (ReadingPlace* place = order_.next; place != &order_; place = place->next) {
        if (place->folder)
            return place;
    }
    return nullptr;
}

void FolderSnapshot::Reader::Work(Worker& worker)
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

void FolderSnapshot::Reader::NoteRead(Worker& worker, std::chrono::steady_clock::duration took)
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

void FolderSnapshot::Reader::Release(PendingFolder* folder)
{
    if (folder->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        Finish(folder);
}

void FolderSnapshot::Reader::Finish(PendingFolder* folder)
{
    if (folder->handle != FileSystem::kNoHandle)
        CloseOwned(folder->handle, folder->ownsHandle);
    delete folder;
}

void FolderSnapshot::Reader::CloseOwned(Handle handle, bool owns)
{
    if (!owns)
        return;
    fs_.CloseFolder(handle);
    openFolders_.fetch_sub(1, std::memory_order_relaxed);
}

bool FolderSnapshot::Reader::Reserve(std::uint32_t count, std::uint32_t& first)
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

void FolderSnapshot::Reader::CountProgress(Worker& worker, std::uint32_t index)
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

std::string FolderSnapshot::Reader::FolderPath(Worker& worker, std::uint32_t index)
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

} // namespace hm
