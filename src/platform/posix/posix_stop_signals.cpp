/*
 * Catches SIGINT, SIGTERM and SIGHUP so that a stop can be polled. It keeps the handlers it
 * replaces and restores them when the object is destroyed.
 */
#include "platform/stop_signals.h"

#include <csignal>
#include <cstdlib>
#include <signal.h>

namespace hm {
namespace {

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> requested{false};
std::atomic<int> firstSignal{0};
struct sigaction former[sizeof kCaught / sizeof kCaught[0]];

extern "C" void OnStopSignal(int signal)
{
    int none = 0;
    // Only the first signal is kept, since the exchange succeeds only while the stored value is
    // still 0. The handler touches nothing but atomics.
    firstSignal.compare_exchange_strong(none, signal);
    requested.store(true);
}

} // namespace

StopSignals::StopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Calls under way go on: a stop is looked at between steps.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i)
        sigaction(kCaught[i], &action, &former[i]);
}

StopSignals::~StopSignals()
{
    for (std::size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i)
        sigaction(kCaught[i], &former[i], nullptr);
}

const std::atomic<bool>& StopSignals::Requested()
{
    return requested;
}

int StopSignals::Signal()
{
    return firstSignal.load();
}

void StopSignals::EndAsTheSignalWould()
{
    const int signal = Signal();
    if (signal == 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default action is restored and the signal unblocked, so raise ends the process by that
    // signal as if it had never been caught; _Exit follows in case raise returns.
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    std::_Exit(ExitStatus());
}

} // namespace hm
