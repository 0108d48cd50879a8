// Which of the processor's ways the keyed blit and the colour fill take. The
// game starts on the fastest one the processor has; tests and benchmarks
// force each in turn to compare them with the plain one.
#pragma once

namespace plat {

enum class PixelPath {
    kPlain,  // one pixel at a time
    kSse2,   // eight pixels a step: SSE2, or the processor's own 128-bit vectors
    kAvx2,   // sixteen pixels a step, where the processor has AVX2
    kAvx512, // thirty-two pixels a step, stored through a mask, where it has AVX-512BW
};

// The fastest path this processor has.
PixelPath FastestPixelPath();
bool HasPixelPath(PixelPath path);
// Takes the path from now on; false, changing nothing, when the processor lacks it.
bool SetPixelPath(PixelPath path);
PixelPath CurrentPixelPath();

}  // namespace plat
