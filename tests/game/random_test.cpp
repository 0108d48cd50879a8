// The game's random source is the classic C-library generator. Every
// recording, every seeded script and every seed a test searches for depends
// on its outputs, so they are pinned here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/random.h"
#include "fresh_start.h"

namespace {

using RandomSource = FreshStart;

TEST_F(RandomSource, GivesTheClassicGeneratorsOutputs) {
    struct Case {
        uint32_t seed;
        std::vector<int32_t> first;
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        // The state is 32 bits wide and wraps: the largest seed as well.
        {4294967295u, {35, 29739, 3374}},
    };
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        std::vector<int32_t> drawn;
        for (size_t i = 0; i < c.first.size(); ++i) drawn.push_back(Rand());
        EXPECT_EQ(drawn, c.first) << "seed " << c.seed;
    }
}

}  // namespace
