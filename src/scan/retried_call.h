#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace hm {

// A call of the file system, made again when the system says it was
// interrupted (EINTR) or asks to try again (EAGAIN), a few times and never
// once stop has come: then ECANCELED, as it is before any call.
template <typename Call>
int RetriedCall(const std::atomic<bool>& stop, Call call)
{
    constexpr int kCallAttempts = 8;
    constexpr auto kTryAgainPause = std::chrono::milliseconds(5);
    for (int attempt = 1;; ++attempt) {
        if (stop.load(std::memory_order_relaxed))
            return ECANCELED;
        const int error = call();
        if ((error != EINTR && error != EAGAIN) || attempt == kCallAttempts)
            return error;
        if (error == EAGAIN)
            std::this_thread::sleep_for(kTryAgainPause * attempt);
    }
}

} // namespace hm
