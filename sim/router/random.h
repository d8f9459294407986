// Seeded randomness that gives the same numbers on every machine, which the standard distributions do not.
#pragma once

#include <cstdint>
#include <utility>

namespace sim {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    // SplitMix64.
    uint64_t Next() {
        uint64_t z = state_ += 0x9E3779B97F4A7C15;
        z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9;
        z = (z ^ z >> 27) * 0x94D049BB133111EB;
        return z ^ z >> 31;
    }

    uint32_t Below(uint64_t bound) { return static_cast<uint32_t>(Next() % bound); }
    bool Percent(uint32_t chance) { return Below(100) < chance; }

    template <class Sequence>
    void Shuffle(Sequence& items) {
        for (auto left = items.size(); left > 1; --left) std::swap(items[left - 1], items[Below(left)]);
    }

private:
    uint64_t state_;
};

}  // namespace sim
