#pragma once

// Measures how long the event loop was kept waiting while something runs: a
// 10 ms timer notes the longest time between two of its ticks.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace hm::fakes {

class EventLoopGaps {
public:
    // Starts the clock and the timer.
    explicit EventLoopGaps(QElapsedTimer& clock) : clock_(clock)
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, (now - lastTick_) / 1e6);
            lastTick_ = now;
        });
        ticker_.start(10);
        clock_.start();
    }

    // Stops the timer; the longest wait in milliseconds.
    double Stop()
    {
        ticker_.stop();
        return longest_;
    }

private:
    QElapsedTimer& clock_;
    QTimer ticker_;
    qint64 lastTick_ = 0;
    double longest_ = 0;
};

} // namespace hm::fakes
