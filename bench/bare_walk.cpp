// The floor of the benchmark: one thread reads every folder of a tree once
// with getdents64 and does nothing else but count. No scanner can read the
// tree in less work than this. With --threads N, N threads share the folders
// still to be read (a stack of open folders), as a parallel scanner's floor:
// on a cold disk, as many reads in flight as threads.
//
// usage: bare_walk [--threads N] ROOT   prints "folders N entries M"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sys/resource.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

constexpr std::size_t kBufferSize = 64 * 1024;

struct Counts {
    std::uint64_t folders = 0;
    std::uint64_t entries = 0;
    std::uint64_t failures = 0;
    // One buffer per depth, made once: the recursion happens while a batch of
    // the level above is still being looked at.
    std::vector<std::unique_ptr<char[]>> buffers;
};

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Folders opened and not yet read, shared by the threads of a parallel walk.
struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<int> open;
    int busy = 0;
};

// Reads the open folder fd and every folder below it; takes fd over. With
// shared, subfolders go to the other threads instead of being read here.
void Walk(int fd, Counts& counts, std::size_t depth, Shared* shared = nullptr)
{
    ++counts.folders;
    if (counts.buffers.size() <= depth)
        counts.buffers.emplace_back(new char[kBufferSize]);
    char* buffer = counts.buffers[depth].get();
    while (true) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, kBufferSize);
        if (n < 0) {
            ++counts.failures;
            break;
        }
        if (n == 0)
            break;
        for (long offset = 0; offset < n;) {
            auto* entry = reinterpret_cast<LinuxDirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (IsDotOrDotDot(entry->d_name))
                continue;
            ++counts.entries;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
                    type = DT_DIR;
            }
            if (type != DT_DIR)
                continue;
            const int child = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                ++counts.failures;
                continue;
            }
            if (shared) {
                std::lock_guard lock(shared->mutex);
                shared->open.push_back(child);
                shared->wake.notify_one();
                continue;
            }
            Walk(child, counts, depth + 1);
        }
    }
    ::close(fd);
}

void WalkShared(Shared& shared, Counts& counts)
{
    std::unique_lock lock(shared.mutex);
    while (true) {
        while (shared.open.empty() && shared.busy > 0)
            shared.wake.wait(lock);
        if (shared.open.empty()) {
            shared.wake.notify_all();
            return;
        }
        const int fd = shared.open.back();
        shared.open.pop_back();
        ++shared.busy;
        lock.unlock();
        Walk(fd, counts, 0, &shared);
        lock.lock();
        --shared.busy;
    }
}

} // namespace

int main(int argc, char** argv)
{
    unsigned threads = 1;
    if (argc == 4 && std::strcmp(argv[1], "--threads") == 0) {
        threads = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 || threads == 0) {
        std::fprintf(stderr, "usage: bare_walk [--threads N] ROOT\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "bare_walk: cannot open '%s': %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    Counts counts;
    if (threads == 1) {
        Walk(fd, counts, 0);
    } else {
        // Every folder waiting in the stack holds a descriptor.
        rlimit files{};
        if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        Shared shared;
        shared.open.push_back(fd);
        std::vector<Counts> each(threads);
        std::vector<std::thread> pool;
        for (unsigned i = 0; i < threads; ++i)
            pool.emplace_back([&shared, &each, i] { WalkShared(shared, each[i]); });
        for (std::thread& thread : pool)
            thread.join();
        for (const Counts& one : each) {
            counts.folders += one.folders;
            counts.entries += one.entries;
            counts.failures += one.failures;
        }
    }
    std::printf("folders %llu entries %llu\n", static_cast<unsigned long long>(counts.folders),
                static_cast<unsigned long long>(counts.entries));
    return counts.failures == 0 ? 0 : 1;
}
