#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace hm {

// Hands pending window events to their handlers from inside a long command.
// Called once per line or cell; actually pumps at most every few milliseconds,
// so a file of a million lines is not slowed down by a million event-loop passes
// while the window stays just as responsive.
class CommandYield {
public:
    explicit CommandYield(int intervalMs = 15) : intervalMs_(intervalMs) {}

    void operator()()
    {
        if (timer_.isValid() && timer_.elapsed() < intervalMs_)
            return;
        QCoreApplication::processEvents();
        timer_.start();
    }

private:
    int intervalMs_;
    QElapsedTimer timer_;
};

} // namespace hm
