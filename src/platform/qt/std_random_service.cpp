/*
 * Keeps one 64-bit state. SeedFromTimeOfDay sets it from the clock, and each Draw advances it and
 * mixes it into a double.
 */
#include "platform/qt/std_random_service.h"

#include <QTime>

namespace hm {

void StdRandomService::SeedFromTimeOfDay()
{
    const QTime now = QTime::currentTime();
    // Whole seconds only, so two seeds taken in the same second are equal.
    state_ = static_cast<unsigned long long>(now.msecsSinceStartOfDay() / 1000) * 0x9E3779B97F4A7C15ULL + 1;
}

double StdRandomService::Draw()
{
    state_ += 0x9E3779B97F4A7C15ULL;
    unsigned long long z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 give a value in [0, 1) that a double holds exactly.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace hm
