/*
 * Draws floats and ints from one shared Mersenne Twister, so InitState fixes the sequence both
 * overloads follow.
 */
#include "engine/Random.h"

#include <random>

namespace engine {

namespace {
std::mt19937& Generator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
}  // namespace

void Random::InitState(std::uint32_t seed) { Generator().seed(seed); }

float Random::Range(float min, float max) {
    // Written negated so that a NaN bound also returns min.
    if (!(max > min)) return min;
    const double unit = static_cast<double>(Generator()()) / static_cast<double>(std::mt19937::max());
    return static_cast<float>(min + (max - min) * unit);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both ends; max - 1 keeps max out, so Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Generator());
}

}  // namespace engine
