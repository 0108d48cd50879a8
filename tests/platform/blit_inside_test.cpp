// A blit that needs no clipping skips the clip work: wherever it applies it
// must draw exactly what the clipped blit draws, and wherever the
// destination reaches an edge of the surface or of its clip list it must
// leave the work, untouched, to the clipped one.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "in_process_game.h"
#include "platform/pixels/blit_parts.h"
#include "platform/display.h"

namespace {

std::vector<uint16_t> Pixels(plat::Surface* s) {
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_TRUE(plat::LockSurface(s, &p, &pitch, nullptr));
    // The pitch is fetched but not used: width times height pixels are taken as one run, which is
    // the picture only while rows lie end to end in memory.
    std::vector<uint16_t> copy(p, p + static_cast<size_t>(plat::SurfaceWidth(s)) * static_cast<size_t>(plat::SurfaceHeight(s)));
    plat::UnlockSurface(s);
    return copy;
}

// Random pixels, a third of them the key 0x1234.
plat::Surface* Noise(int32_t w, int32_t h, uint32_t seed) {
    plat::Surface* s = plat::CreateOffscreenSurface(directDraw, w, h);
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(plat::LockSurface(s, &p, &pitch, nullptr));
    std::mt19937 rng(seed);
    // One draw decides between key and colour, and a second gives the colour. The generator is
    // seeded by the caller, so a failing position shows the same pixels on the next run.
    for (int32_t i = 0; i < w * h; ++i) p[i] = rng() % 3 == 0 ? 0x1234 : static_cast<uint16_t>(rng());
    plat::UnlockSurface(s);
    return s;
}

using BlitInsideTest = InProcessGame;

TEST_F(BlitInsideTest, DrawsWhatTheClippedBlitDrawsOrLeavesItTheWork) {
    constexpr int32_t W = 160, H = 120;
    // An empty rects with none false still attaches a clipper, one that lets nothing through; none
    // true attaches no clipper at all. The two must give opposite answers for a blit that fits the
    // surface.
    struct Clip {
        const char* what;
        std::vector<plat::Rect> rects;
        bool none;
    };
    const Clip clips[] = {
        {"the whole surface", {{0, 0, W, H}}, false},
        {"no clip list", {}, true},
        {"a smaller rectangle", {{20, 10, 140, 100}}, false},
        {"a rectangle past the surface", {{-50, -50, W + 50, H + 50}}, false},
        {"two rectangles", {{0, 0, 80, H}, {80, 0, W, H}}, false},
        {"an empty list", {}, false},
    };
    // Sizes on each side of the row lengths the keyed rows treat apart.
    const int32_t sizes[][2] = {{1, 1}, {7, 3}, {12, 12}, {16, 5}, {32, 24}, {33, 9}, {100, 20}};
    plat::Surface* sheet = Noise(200, 100, 1);
    plat::Surface* plainSheet = Noise(200, 100, 2);
    // Only this sheet gets a key, so the loops also ask for a keyed blit from a source that has
    // none.
    plat::SetSourceKey(sheet, 0x1234);
    plat::Surface* startNoise = Noise(W, H, 3);
    const std::vector<uint16_t> start = Pixels(startNoise);
    plat::ReleaseSurface(startNoise);
    int applied = 0, refused = 0;
    for (const Clip& clip : clips) {
        plat::Surface* fast = plat::CreateOffscreenSurface(directDraw, W, H);
        plat::Surface* clipped = plat::CreateOffscreenSurface(directDraw, W, H);
        plat::Clipper* clipper = nullptr;
        if (!clip.none) {
            clipper = plat::CreateClipper(directDraw);
            ASSERT_TRUE(plat::SetClipList(clipper, clip.rects.data(), static_cast<int32_t>(clip.rects.size())));
        }
        for (const auto& size : sizes) {
            const int32_t w = size[0], h = size[1];
            // Inside; touching and crossing each edge of the surface and of the
            // smaller clip rectangle; wholly off.
            const int32_t xs[] = {0, -1, 1, 20, 19, 21, 140 - w, 141 - w, W - w, W - w + 1, W / 2, -w, W};
            // With h = 24, 100 - h is 76 and the blit ends at 100, still within the smaller
            // rectangle; 77 ends at 101 and crosses it. H - h and H - h + 1 do the same at the
            // surface's own edge, 120.
            const int32_t ys[] = {0, -1, 1, 10, 9, 11, 100 - h, 101 - h, H - h, H - h + 1, H / 2, -h, H};
            for (int32_t x : xs)
                for (int32_t y : ys)
                    for (plat::Surface* src : {sheet, plainSheet})
                        for (uint32_t flags : {uint32_t{plat::kBlitKeySource}, uint32_t{plat::kBlitPlain}}) {
                            // Both targets go back to the same noise before each blit. Without
                            // this, pixels of an earlier blit would remain and the comparison with
                            // start after a refusal would fail.
                            for (plat::Surface* s : {fast, clipped}) {
                                uint16_t* p = nullptr;
                                int32_t pitch = 0;
                                ASSERT_TRUE(plat::LockSurface(s, &p, &pitch, nullptr));
                                std::copy(start.begin(), start.end(), p);
                                plat::UnlockSurface(s);
                                if (clipper) plat::AttachClipper(s, clipper);
                            }
                            // The source starts at 5,3 rather than 0,0, so a blit that ignored the
                            // source origin would show up as wrong pixels.
                            const plat::Rect s{5, 3, 5 + w, 3 + h}, d{x, y, x + w, y + h};
                            const bool inside = plat::BlitInside(fast, x, y, src, s.left, s.top, w, h, flags);
                            plat::Blit(clipped, &d, src, &s, flags);
                            const bool fits = x >= 0 && y >= 0 && x + w <= W && y + h <= H;
                            bool inClip = clip.none;
                            // Only a list of exactly one rectangle can accept. With two, inClip
                            // stays false even where the blit lies wholly in one of them: size 1x1
                            // at 0,0 is inside the left half, yet the work must go to the clipped
                            // blit.
                            if (clip.rects.size() == 1) {
                                const plat::Rect& c = clip.rects[0];
                                inClip = x >= c.left && y >= c.top && x + w <= c.right && y + h <= c.bottom;
                            }
                            // Equality checks both directions: drawing where it should refuse
                            // fails, and so does refusing a blit that fits.
                            EXPECT_EQ(inside, fits && inClip)
                                << clip.what << " at " << x << "," << y << " size " << w << "x" << h;
                            const std::vector<uint16_t> got = Pixels(fast);
                            if (inside) {
                                ++applied;
                                EXPECT_TRUE(got == Pixels(clipped))
                                    << clip.what << " at " << x << "," << y << " size " << w << "x" << h;
                            } else {
                                ++refused;
                                EXPECT_TRUE(got == start) << "drew though it refused";
                            }
                        }
        }
        // A clip list cannot be taken off again: the surfaces go with it.
        plat::ReleaseSurface(fast);
        plat::ReleaseSurface(clipped);
        plat::ReleaseClipper(clipper);
    }
    EXPECT_GT(applied, 0);
    // Both counts must be above zero, or one of the two branches above would have passed without
    // checking anything.
    EXPECT_GT(refused, 0);
    for (plat::Surface* s : {sheet, plainSheet}) plat::ReleaseSurface(s);
}

}  // namespace
