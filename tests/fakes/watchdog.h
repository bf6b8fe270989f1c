#pragma once

// Runs a check that might block or read without end (a FIFO, /dev/zero) in a
// child process, so that a regression fails the test instead of hanging it.

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hm::testing {

enum class ChildEnd { Passed, Failed, KilledAfterLimit };

// check runs in a child limited to 1 GiB of memory (not under a sanitizer); Passed when it returned
// true before limit ran out.
inline ChildEnd RunWithin(std::chrono::milliseconds limit, const std::function<bool()>& check)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // (A sanitizer maps terabytes of shadow memory up front.)
        const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        bool passed = false;
        try {
            passed = check();
        } catch (...) {
        }
        ::_exit(passed ? 0 : 1);
    }
    if (pid < 0)
        return ChildEnd::Failed;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return ChildEnd::KilledAfterLimit;
        }
        ::usleep(1000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Passed : ChildEnd::Failed;
}

} // namespace hm::testing
