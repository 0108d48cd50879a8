// The keyed blit and the colour fill on each of the processor's paths
// (AVX-512, AVX2, SSE2, plain), compared pixel for pixel with a blit done one pixel at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "headless_display.h"
#include "platform/pixels/blit.h"
#include "platform/pixels/blit_parts.h"
#include "platform/display.h"
#include "session/session.h"
#include "platform/window.h"
#include "session/devices.h"

namespace {

using plat::PixelPath;

const PixelPath kPaths[] = {PixelPath::kPlain, PixelPath::kSse2, PixelPath::kAvx2, PixelPath::kAvx512};

const char* PathName(PixelPath p) {
    return p == PixelPath::kAvx512 ? "AVX-512" : p == PixelPath::kAvx2 ? "AVX2" : p == PixelPath::kSse2 ? "SSE2" : "plain";
}

// Puts back the path the test found, so that no test leaves another on a forced one.
struct PathGuard {
    PixelPath was = plat::CurrentPixelPath();
    ~PathGuard() { plat::SetPixelPath(was); }
};

// A headless display and a 640x480 surface clipped to itself, like the back
// buffer; owns everything it makes.
struct Screen : HeadlessDisplayDevice {
    static constexpr int32_t kW = 640, kH = 480;
    plat::Surface* screen = nullptr;
    plat::Clipper* clipper = nullptr;
    std::vector<plat::Surface*> owned;
    Screen() : HeadlessDisplayDevice(false) {
        screen = plat::CreateOffscreenSurface(display, kW, kH);
        clipper = plat::CreateClipper(display);
        const plat::Rect whole{0, 0, kW, kH};
        EXPECT_TRUE(plat::SetClipList(clipper, &whole, 1));
        EXPECT_TRUE(plat::AttachClipper(screen, clipper));
    }
    ~Screen() {
        for (plat::Surface* s : owned) plat::ReleaseSurface(s);
        plat::ReleaseSurface(screen);
        plat::ReleaseClipper(clipper);
    }
    // A surface holding `pixels` (width w), keyed on `key` unless it is negative.
    plat::Surface* Picture(const std::vector<uint16_t>& pixels, int32_t w, int64_t key) {
        const int32_t h = static_cast<int32_t>(pixels.size() / (size_t)w);
        plat::Surface* s = plat::CreateOffscreenSurface(display, w, h);
        owned.push_back(s);
        Write(s, pixels);
        if (key >= 0) plat::SetSourceKey(s, static_cast<uint32_t>(key));
        return s;
    }
    void Release(plat::Surface* s) {
        owned.erase(std::find(owned.begin(), owned.end(), s));
        plat::ReleaseSurface(s);
    }
    static void Write(plat::Surface* s, const std::vector<uint16_t>& pixels) {
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(plat::LockSurface(s, &p, &pitch, nullptr));
        for (size_t i = 0; i < pixels.size(); ++i) p[i] = pixels[i];
        plat::UnlockSurface(s);
    }
    static std::vector<uint16_t> Read(plat::Surface* s) {
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        std::vector<uint16_t> out;
        if (!plat::LockSurface(s, &p, &pitch, nullptr)) return out;
        out.assign(p, p + static_cast<size_t>(pitch / 2) * (size_t)plat::SurfaceHeight(s));
        plat::UnlockSurface(s);
        return out;
    }
};

// What was on the screen before each blit: no two neighbours alike, and some
// pixels equal to the key, which a destination may hold like any colour.
std::vector<uint16_t> Backdrop(uint16_t key) {
    std::vector<uint16_t> b(Screen::kW * Screen::kH);
    for (size_t i = 0; i < b.size(); ++i) b[i] = i % 97 == 0 ? key : static_cast<uint16_t>(i * 40503u >> 3);
    return b;
}

// The keyed blit done one pixel at a time: the part of `dst` inside the
// screen takes each source pixel that is not the key.
void ReferenceBlit(std::vector<uint16_t>& screen, const plat::Rect& dst, const std::vector<uint16_t>& src,
                   int32_t srcWidth, const plat::Rect& from, uint16_t key) {
    for (int32_t y = dst.top; y < dst.bottom; ++y)
        for (int32_t x = dst.left; x < dst.right; ++x) {
            if (x < 0 || y < 0 || x >= Screen::kW || y >= Screen::kH) continue;
            const uint16_t p = src[static_cast<size_t>(from.top + y - dst.top) * (size_t)srcWidth + (size_t)from.left +
                                   (size_t)x - (size_t)dst.left];
            if (p != key) screen[static_cast<size_t>(y) * Screen::kW + (size_t)x] = p;
        }
}

// The rows and columns a blit to `dst` may touch, with a margin that catches
// a store landing a step or a row beside its place.
plat::Rect Around(const plat::Rect& dst) {
    return plat::Rect{std::max(0, dst.left - 16), std::max(0, dst.top - 1), std::min(Screen::kW, dst.right + 16),
                      std::min(Screen::kH, dst.bottom + 1)};
}

void CopyArea(uint16_t* to, const uint16_t* from, const plat::Rect& area) {
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const size_t at = static_cast<size_t>(y) * Screen::kW + (size_t)area.left;
        std::memcpy(to + at, from + at, static_cast<size_t>(area.right - area.left) * 2);
    }
}

// The first pixel of the area where two screens differ, and how many do;
// empty when none.
std::string Difference(const uint16_t* got, const uint16_t* want, const plat::Rect& area) {
    size_t count = 0, first = 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * Screen::kW;
        if (std::memcmp(got + row + area.left, want + row + area.left,
                        static_cast<size_t>(area.right - area.left) * 2) == 0)
            continue;
        for (size_t i = row + (size_t)area.left; i < row + (size_t)area.right; ++i)
            if (got[i] != want[i] && count++ == 0) first = i;
    }
    if (count == 0) return "";
    std::ostringstream s;
    s << count << " pixels differ, the first at x " << first % Screen::kW << " y " << first / Screen::kW << ": "
      << got[first] << " instead of " << want[first];
    return s.str();
}

// One row of a test picture: opaque pixels, none equal to the key (some a
// single bit away from it), with the key over [clearFrom, clearFrom + clear).
void AddRow(std::vector<uint16_t>& pixels, int32_t w, int32_t clearFrom, int32_t clear, uint16_t key) {
    const size_t row = pixels.size() / (size_t)w;
    for (int32_t x = 0; x < w; ++x) {
        uint16_t p = static_cast<uint16_t>(row * 131 + (size_t)(x * 7) + 1);
        if (x % 5 == 1) p = key ^ 0x8000;  // the bit a 5-5-5 pixel leaves unused
        if (x % 5 == 3) p = key ^ 0x0001;
        if (p == key) p ^= 0x0020;
        pixels.push_back(x >= clearFrom && x < clearFrom + clear ? key : p);
    }
}

// Rows for a picture of width w: a clear run of every length from 0 to 40 at
// every offset, runs longer than the run table counts, all-clear rows, and a
// few rows of scattered key pixels.
std::vector<uint16_t> TestPicture(int32_t w, uint16_t key) {
    std::vector<uint16_t> pixels;
    for (int32_t clear = 0; clear <= std::min(40, w); ++clear)
        for (int32_t at = 0; at + clear <= w; ++at) AddRow(pixels, w, at, clear, key);
    for (int32_t clear : {254, 255, 256, 257, 300, w - 1, w})
        if (clear > 40 && clear <= w) {
            AddRow(pixels, w, 0, clear, key);
            AddRow(pixels, w, w - clear, clear, key);
        }
    std::mt19937 random(static_cast<uint32_t>(w));
    for (int r = 0; r < 24; ++r) {
        AddRow(pixels, w, 0, 0, key);
        for (int32_t x = 0; x < w; ++x)
            if (random() % (size_t)(r % 3 + 2) == 0) pixels[pixels.size() - (size_t)w + (size_t)x] = key;
    }
    return pixels;
}

struct Placement {
    const char* name;
    int32_t left, top;
};

// Where a picture of w x h goes: inside the screen, and cut by each edge.
std::vector<Placement> Placements(int32_t w, int32_t h) {
    std::vector<Placement> out = {{"inside", (Screen::kW - w) / 2, 4}};
    for (int32_t cut : {1, 9, w / 2, w - 1})
        if (cut > 0 && cut < w) {
            out.push_back({"cut by the left edge", -cut, 2});
            out.push_back({"cut by the right edge", Screen::kW - w + cut, 2});
        }
    out.push_back({"cut by the top edge", 3, -(h / 3)});
    out.push_back({"cut by the bottom edge", 5, Screen::kH - h + h / 3});
    return out;
}

TEST(BlitPaths, TheGameStartsOnTheFastestPathAndRefusesOneTheProcessorLacks) {
    EXPECT_EQ(plat::CurrentPixelPath(), plat::FastestPixelPath());
    EXPECT_TRUE(plat::HasPixelPath(PixelPath::kPlain));
    PathGuard guard;
    for (PixelPath p : kPaths) {
        if (!plat::HasPixelPath(p)) {
            EXPECT_FALSE(plat::SetPixelPath(p));
            EXPECT_NE(plat::CurrentPixelPath(), p);
            continue;
        }
        EXPECT_TRUE(plat::SetPixelPath(p));
        EXPECT_EQ(plat::CurrentPixelPath(), p);
    }
}

// Widths 1 to 130 and 320, every clear run, each edge, both key formats, each
// path: the screen after each blit is the reference's, pixel for pixel.
TEST(BlitPaths, EveryPathDrawsKeyedPicturesExactlyLikeTheReference) {
    PathGuard guard;
    Screen screen;
    std::vector<int32_t> widths;
    for (int32_t w = 1; w <= 130; ++w) widths.push_back(w);
    widths.push_back(320);
    const int32_t kBand = 400;  // rows per blit, so that a blit fits on the screen
    for (const uint16_t key : {uint16_t{0xF81F}, uint16_t{0x7C1F}}) {  // magenta in 5-6-5 and 5-5-5
        const std::vector<uint16_t> backdrop = Backdrop(key);
        std::vector<uint16_t> want = backdrop;
        Screen::Write(screen.screen, backdrop);
        uint16_t* shown = nullptr;
        int32_t pitch = 0;
        for (int32_t w : widths) {
            const std::vector<uint16_t> pixels = TestPicture(w, key);
            plat::Surface* picture = screen.Picture(pixels, w, key);
            const int32_t rows = static_cast<int32_t>(pixels.size() / (size_t)w);
            for (int32_t top = 0; top < rows; top += kBand) {
                const int32_t h = std::min(kBand, rows - top);
                const plat::Rect from{0, top, w, top + h};
                for (const Placement& at : Placements(w, h)) {
                    const plat::Rect dst{at.left, at.top, at.left + w, at.top + h};
                    const plat::Rect area = Around(dst);
                    ReferenceBlit(want, dst, pixels, w, from, key);
                    for (PixelPath p : kPaths) {
                        if (!plat::SetPixelPath(p)) continue;
                        ASSERT_TRUE(plat::Blit(screen.screen, &dst, picture, &from, plat::kBlitKeySource));
                        ASSERT_TRUE(plat::LockSurface(screen.screen, &shown, &pitch, nullptr));
                        const std::string diff = Difference(shown, want.data(), area);
                        CopyArea(shown, backdrop.data(), area);
                        plat::UnlockSurface(screen.screen);
                        ASSERT_EQ(diff, "") << PathName(p) << ", key " << key << ", width " << w << ", rows "
                                            << top << " to " << top + h << ", " << at.name << " (drawn at " << at.left
                                            << ", " << at.top << ")";
                    }
                    CopyArea(want.data(), backdrop.data(), area);
                }
            }
            screen.Release(picture);
        }
    }
}

// The colour fill on each path against the plain fill, for every length of
// the last step.
TEST(BlitPaths, EveryPathFillsLikeThePlainFill) {
    PathGuard guard;
    Screen screen;
    struct Size {
        int32_t w, h;
    };
    std::vector<Size> sizes = {{640, 480}, {322, 242}};
    for (int32_t w = 1; w <= 130; ++w) sizes.push_back({w, 1 + w % 3});
    for (const Size& size : sizes) {
        std::vector<uint16_t> before(static_cast<size_t>(size.w) * (size_t)size.h);
        for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
        plat::Surface* s = screen.Picture(before, size.w, -1);
        for (const uint32_t color : {0xF81Fu, 0x7C1Fu, 0x0000u, 0xFFFFu, 0x12348001u}) {
            ASSERT_TRUE(plat::SetPixelPath(PixelPath::kPlain));
            Screen::Write(s, before);
            ASSERT_TRUE(plat::FillSurface(s, color));
            const std::vector<uint16_t> want = Screen::Read(s);
            ASSERT_EQ(want, std::vector<uint16_t>(want.size(), static_cast<uint16_t>(color)));
            for (PixelPath p : kPaths) {
                if (!plat::SetPixelPath(p)) continue;
                Screen::Write(s, before);
                ASSERT_TRUE(plat::FillSurface(s, color));
                ASSERT_EQ(Screen::Read(s), want) << PathName(p) << ", " << size.w << "x" << size.h << ", colour "
                                                 << color;
            }
        }
    }
}

// The background put back, or the fill colour laid, over the blocks of 32
// pixels a mask of rows marks, on each path, against doing it pixel by pixel;
// and a mask the surface cannot take changes nothing.
TEST(BlitPaths, EveryPathPutsBackExactlyTheMarkedBlocks) {
    PathGuard guard;
    Screen screen;
    std::mt19937 random(11);
    for (const int32_t w : {640, 100, 31, 32, 33}) {  // whole blocks, a part block, one block
        const int32_t h = 48, blocks = (w + 31) / 32;
        std::vector<uint16_t> before(static_cast<size_t>(w) * h), background(before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            before[i] = static_cast<uint16_t>(i * 2654435761u >> 9);
            background[i] = static_cast<uint16_t>(i * 40503u + 7);
        }
        plat::Surface* to = screen.Picture(before, w, -1);
        plat::Surface* from = screen.Picture(background, w, -1);
        // Empty rows, whole rows, single blocks at each end, and random runs.
        std::vector<uint32_t> rows(h);
        const uint32_t all = blocks >= 32 ? ~0u : (1u << blocks) - 1u;
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t kinds[] = {0u, all, 1u, 1u << (blocks - 1), static_cast<uint32_t>(random()) & all};
            rows[static_cast<size_t>(y)] = kinds[std::min(y % 8, 4)];
        }
        for (const bool copy : {true, false}) {
            const uint16_t color = 0x7C1F;
            std::vector<uint16_t> want = before;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    if (rows[static_cast<size_t>(y)] >> (x / 32) & 1u) {
                        const size_t i = static_cast<size_t>(y) * (size_t)w + (size_t)x;
                        want[i] = copy ? background[i] : color;
                    }
            for (PixelPath p : kPaths) {
                if (!plat::SetPixelPath(p)) continue;
                Screen::Write(to, before);
                ASSERT_TRUE(copy ? plat::CopyBlocksInPlace(to, from, rows.data(), h)
                                 : plat::FillBlocks(to, rows.data(), h, color));
                ASSERT_EQ(Screen::Read(to), want) << PathName(p) << ", width " << w << (copy ? ", copied" : ", filled");
            }
        }
        // Refused: a block past the right edge, more rows than the surface has,
        // a locked surface, and for the copy a source of another size.
        Screen::Write(to, before);
        std::vector<uint32_t> past = rows;
        if (blocks < 32) past[5] |= 1u << blocks;
        struct Refused {
            const char* what;
            const uint32_t* mask;
            int32_t rows;
            bool lock, otherSize;
        };
        const std::vector<uint16_t> small(64 * 4, 1);
        plat::Surface* other = screen.Picture(small, 64, -1);
        std::vector<uint32_t> longer = rows;
        longer.push_back(1u);
        std::vector<Refused> refused = {{"more rows than the surface", longer.data(), h + 1, false, false},
                                        {"a locked surface", rows.data(), h, true, false},
                                        {"a source of another size", rows.data(), h, false, true}};
        if (blocks < 32) refused.push_back({"a block past the edge", past.data(), h, false, false});
        for (const Refused& r : refused) {
            uint16_t* locked = nullptr;
            int32_t pitch = 0;
            if (r.lock) {
                ASSERT_TRUE(plat::LockSurface(to, &locked, &pitch, nullptr));
            }
            EXPECT_FALSE(plat::CopyBlocksInPlace(to, r.otherSize ? other : from, r.mask, r.rows)) << r.what;
            if (!r.otherSize) {
                EXPECT_FALSE(plat::FillBlocks(to, r.mask, r.rows, 0x1234)) << r.what;
            }
            if (r.lock) plat::UnlockSurface(to);
            EXPECT_EQ(Screen::Read(to), before) << r.what;
        }
        screen.Release(other);
        screen.Release(to);
        screen.Release(from);
    }
}

}  // namespace
