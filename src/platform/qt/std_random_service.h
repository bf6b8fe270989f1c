#pragma once

#include "platform/random.h"

namespace hm {

// splitmix64 seeded from the clock: small, fast, and good enough for a
// one-in-a-hundred draw.
class StdRandomService final : public RandomService {
public:
    void SeedFromTimeOfDay() override;
    double Draw() override;

private:
    unsigned long long state_ = 0x2545F4914F6CDD1DULL;
};

} // namespace hm
