/*
 * Turns console control events into signal numbers. It keeps the first one and a stop flag that
 * the rest of the program polls. The constructor installs the handler and the destructor removes
 * it. EndAsTheSignalWould exits with ExitStatus() only if some event arrived.
 */
#include "platform/stop_signals.h"

#include <csignal>
#include <cstdlib>

#include <windows.h>

namespace hm {
namespace {

std::atomic<bool> requested{false};
std::atomic<int> firstSignal{0};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    int signal = 0;
    switch (event) {
    case CTRL_C_EVENT:
        signal = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        signal = SIGBREAK;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        signal = SIGTERM;
        break;
    default:
        // Returning FALSE leaves unknown events to the next handler in the chain.
        return FALSE;
    }
    int none = 0;
    // Only the first event is kept, because the exchange succeeds only while the value is still
    // zero.
    firstSignal.compare_exchange_strong(none, signal);
    requested.store(true);
    if (signal == SIGTERM) {
        // The system ends the process once this returns: the folder at hand
        // gets a moment to be finished.
        Sleep(3000);
    }
    return TRUE;
}

} // namespace

StopSignals::StopSignals()
{
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals()
{
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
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
    // std::_Exit skips destructors and atexit handlers.
    if (Signal() != 0)
        std::_Exit(ExitStatus());
}

} // namespace hm
