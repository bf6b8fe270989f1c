#pragma once

namespace hm {

// Pseudo-random numbers for the rare start-up actions.
class RandomService {
public:
    virtual ~RandomService() = default;
    // Seeds from the time of day (seconds since midnight).
    virtual void SeedFromTimeOfDay() = 0;
    // One number drawn uniformly from [0, 1).
    virtual double Draw() = 0;
};

} // namespace hm
