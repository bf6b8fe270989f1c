#pragma once

#include "scan/reading_order.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hm {

// The threads that read a tree: each takes the next folder from the reading
// order, has the job read it, and puts what it found back in the order, until
// nothing is left or a stop comes. Reading waits on the device more than on
// the processors: as many readers as processors are let in to begin with, and
// more while reads keep waiting on the device, up to the number there are.
class ReaderPool {
public:
    class Job {
    public:
        // Reads the subfolder of task (started: when the reader took it up);
        // returns it as pending when it has subfolders to hand out.
        virtual PendingFolder* Read(unsigned reader, const ReadTask& task,
                                    std::chrono::steady_clock::time_point started) = 0;

    protected:
        ~Job() = default;
    };

    // A read that took this long waited on the device, not on a processor.
    static constexpr auto kSlowRead = std::chrono::microseconds(500);
    // Reads are counted in runs of this many.
    static constexpr unsigned kRun = 8;

    // readers: the calling thread included when it reads too.
    ReaderPool(unsigned readers, const std::atomic<bool>& stop, Job& job);
    ~ReaderPool();
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    unsigned Readers() const { return static_cast<unsigned>(readers_.size()); }

    // Reads below root, whose subfolders are to be handed out. coldDevice:
    // reading the root waited on the device, so every reader is let in from
    // the first folder below it on. With callerReads the calling thread is
    // reader 0 and Start returns when all is read; otherwise helper threads
    // read while it returns at once.
    void Start(PendingFolder* root, bool coldDevice, bool callerReads);

    // Waits for the helpers.
    void Join();

    // After Join: takes the folders a stop left in the order out, handing
    // each to drop.
    template <typename Drop>
    void ClearOrder(Drop drop)
    {
        order_.Clear(drop);
    }

    // Whether helpers are still reading.
    bool Reading() const { return readersLeft_.load() > 0; }

    // Waits until done() says true or the reading is over. The readers don't
    // wake the waiter for every folder they finish (that would cost a switch
    // of threads per folder); it looks again a few milliseconds later, and
    // is woken only when the reading ends.
    template <typename Done>
    void WaitUntil(Done done)
    {
        std::unique_lock lock(doneMutex_);
        while (!done() && Reading())
            doneWake_.wait_for(lock, kLookAgain);
    }

    // How many readers are let in after a run of kRun reads of which slow
    // waited on the device (active of all let in before): most of them let
    // every reader in, a quarter of them two more.
    static unsigned LetIn(unsigned active, unsigned all, unsigned slow);

private:
    struct Reader {
        unsigned reads = 0;
        unsigned slowReads = 0;
        // When the folder being read was taken up: the end of the read
        // before it, unless the reader waited for work in between (one look
        // at the clock a folder).
        std::chrono::steady_clock::time_point readStart;
    };

    static constexpr auto kLookAgain = std::chrono::milliseconds(2);

    void Work(unsigned index);
    void NoteRead(Reader& reader, std::chrono::steady_clock::duration took);
    void ReaderDone();

    const std::atomic<bool>& stop_;
    Job& job_;
    std::vector<Reader> readers_;

    std::mutex mutex_; // the order and everything below up to the helpers
    ReadingOrder order_;
    std::condition_variable wake_;
    std::condition_variable grow_;
    unsigned active_ = 1; // readers that may take folders
    int busy_ = 0;
    int waiting_ = 0;
    bool halt_ = false;

    std::vector<std::thread> helpers_;
    std::atomic<int> readersLeft_{0};
    std::mutex doneMutex_;
    std::condition_variable doneWake_;
};

} // namespace hm
