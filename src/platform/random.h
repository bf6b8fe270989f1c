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

class StdRandomService final : public RandomService {
public:
    void SeedFromTimeOfDay() override;
    double Draw() override;

private:
    unsigned long long state_ = 0x2545F4914F6CDD1DULL;
};

} // namespace hm
