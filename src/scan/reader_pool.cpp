#include "scan/reader_pool.h"

#include <algorithm>

namespace hm {

ReaderPool::ReaderPool(unsigned readers, const std::atomic<bool>& stop, Job& job)
    : stop_(stop), job_(job), readers_(std::max(1u, readers))
{
    active_ = std::clamp(std::thread::hardware_concurrency(), 1u, Readers());
}

ReaderPool::~ReaderPool()
{
    Join();
}

unsigned ReaderPool::LetIn(unsigned active, unsigned all, unsigned slow)
{
    if (slow < 2 || active >= all)
        return active;
    return slow >= 5 ? all : std::min(all, active + 2);
}

void ReaderPool::Start(PendingFolder* root, bool coldDevice, bool callerReads)
{
    if (coldDevice)
        active_ = Readers();
    order_.Begin(root);
    const unsigned firstHelper = callerReads ? 1 : 0;
    readersLeft_.store(static_cast<int>(Readers() - firstHelper));
    for (unsigned i = firstHelper; i < Readers(); ++i)
        helpers_.emplace_back([this, i] {
            Work(i);
            ReaderDone();
        });
    if (callerReads)
        Work(0);
}

void ReaderPool::Join()
{
    for (std::thread& helper : helpers_)
        helper.join();
    helpers_.clear();
}

void ReaderPool::ReaderDone()
{
    if (readersLeft_.fetch_sub(1) == 1) {
        std::lock_guard lock(doneMutex_);
        doneWake_.notify_all();
    }
}

void ReaderPool::Work(unsigned index)
{
    Reader& reader = readers_[index];
    {
        std::unique_lock lock(mutex_);
        while (!halt_ && index >= active_)
            grow_.wait(lock);
    }
    PendingFolder* produced = nullptr;
    ReadingOrder::Place* place = nullptr;
    bool busy = false;
    bool waited = true;
    while (true) {
        ReadTask task;
        {
            std::unique_lock lock(mutex_);
            if (busy) {
                --busy_;
                busy = false;
            }
            if (place) {
                order_.Fill(place, produced);
                if (produced && waiting_ > 0)
                    wake_.notify_one();
                produced = nullptr;
                place = nullptr;
            }
            // A stop leaves every folder not taken yet in the order.
            while (!halt_ && !stop_.load(std::memory_order_relaxed) && !(place = order_.Take(task)) && busy_ > 0) {
                ++waiting_;
                wake_.wait(lock);
                --waiting_;
                waited = true;
            }
            if (!place) {
                halt_ = true;
                wake_.notify_all();
                grow_.notify_all();
                return;
            }
            ++busy_;
            busy = true;
        }
        if (waited)
            reader.readStart = std::chrono::steady_clock::now();
        waited = false;
        produced = job_.Read(index, task, reader.readStart);
        const auto end = std::chrono::steady_clock::now();
        NoteRead(reader, end - reader.readStart);
        reader.readStart = end;
    }
}

void ReaderPool::NoteRead(Reader& reader, std::chrono::steady_clock::duration took)
{
    if (took >= kSlowRead)
        ++reader.slowReads;
    if (++reader.reads < kRun)
        return;
    const unsigned slow = reader.slowReads;
    reader.reads = reader.slowReads = 0;
    if (slow < 2)
        return;
    std::lock_guard lock(mutex_);
    const unsigned more = LetIn(active_, Readers(), slow);
    if (more != active_) {
        active_ = more;
        grow_.notify_all();
    }
}

} // namespace hm
