// The back buffer's colours widened into the window's 32-bit pixels: each
// path the processor has gives, pixel for pixel, what SDL's own conversion of
// the row gives, repeated 1, 2 or 3 times across, for both 16-bit formats and
// the window formats SDL may hand the game.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fresh_start.h"
#include "platform/pixels/blit.h"
#include "platform/pixels/present_rows.h"

namespace {

using plat::PixelPath;

constexpr PixelPath kVectorPaths[] = {PixelPath::kSse2, PixelPath::kAvx2, PixelPath::kAvx512};
constexpr uint32_t kGuard = 0xDEADBEEF;

const char* PathName(PixelPath p) {
    switch (p) {
        case PixelPath::kPlain: return "plain";
        case PixelPath::kSse2: return "8-pixel";
        case PixelPath::kAvx2: return "16-pixel";
        case PixelPath::kAvx512: return "32-pixel";
    }
    return "?";
}

Uint32 GameFormat(bool rgb555) { return rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565; }

plat::ScreenColors colors;  // 256 KB: kept off the stack

bool Prepare(Uint32 screen, bool rgb555) {
    std::vector<uint16_t> all(65536);
    for (size_t i = 0; i < all.size(); ++i) all[i] = uint16_t(i);
    SDL_ConvertPixels(65536, 1, GameFormat(rgb555), all.data(), 65536 * 2, screen, colors.table, 65536 * 4);
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    SDL_PixelFormatEnumToMasks(screen, &bpp, &r, &g, &b, &a);
    return plat::FindColorComputation(&colors, rgb555, r, g, b);
}

// SDL's conversion of the row, each pixel `scale` times, then the guard.
std::vector<uint32_t> Reference(const std::vector<uint16_t>& row, Uint32 screen, bool rgb555, int scale) {
    std::vector<uint32_t> once(row.size());
    SDL_ConvertPixels(int(row.size()), 1, GameFormat(rgb555), row.data(), int(row.size() * 2), screen, once.data(),
                      int(once.size() * 4));
    std::vector<uint32_t> out;
    for (uint32_t c : once) out.insert(out.end(), size_t(scale), c);
    out.push_back(kGuard);
    return out;
}

std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
    for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return "screen pixel " + std::to_string(i) + (i + 1 == want.size() ? " (past the end)" : "");
    return "";
}

// Every colour once, in order, then rows of every length up to two steps of
// the widest path and a few longer, of varied pixels.
std::vector<std::vector<uint16_t>> Rows() {
    std::vector<std::vector<uint16_t>> rows(1, std::vector<uint16_t>(65536));
    for (size_t i = 0; i < 65536; ++i) rows[0][i] = uint16_t(i);
    uint32_t seed = 7;
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 40; ++n) lengths.push_back(n);
    for (size_t n : {63u, 64u, 65u, 333u, 640u}) lengths.push_back(n);
    for (size_t n : lengths) {
        std::vector<uint16_t> row(n);
        for (uint16_t& p : row) {
            seed = seed * 1664525u + 1013904223u;
            p = uint16_t(seed >> 16);
        }
        rows.push_back(row);
    }
    return rows;
}

class PresentRows : public FreshStart {};

TEST_F(PresentRows, EveryPathWidensEveryColourAsSdlConvertsIt) {
    struct Screen {
        Uint32 format;
        const char* name;
    };
    const Screen screens[] = {{SDL_PIXELFORMAT_RGB888, "RGB888"},     {SDL_PIXELFORMAT_ARGB8888, "ARGB8888"},
                              {SDL_PIXELFORMAT_BGR888, "BGR888"},     {SDL_PIXELFORMAT_ABGR8888, "ABGR8888"},
                              {SDL_PIXELFORMAT_RGBA8888, "RGBA8888"}, {SDL_PIXELFORMAT_BGRA8888, "BGRA8888"},
                              {SDL_PIXELFORMAT_RGBX8888, "RGBX8888"}, {SDL_PIXELFORMAT_BGRX8888, "BGRX8888"}};
    const std::vector<std::vector<uint16_t>> rows = Rows();
    for (bool rgb555 : {false, true})
        for (const Screen& s : screens) {
            const std::string name = std::string(rgb555 ? "5-5-5" : "5-6-5") + " to " + s.name;
            // The vector paths must really be taken for every such screen.
            ASSERT_TRUE(Prepare(s.format, rgb555)) << name;
            for (int scale = 1; scale <= 3; ++scale)
                for (const std::vector<uint16_t>& row : rows) {
                    const std::vector<uint32_t> want = Reference(row, s.format, rgb555, scale);
                    for (PixelPath path : {PixelPath::kPlain, kVectorPaths[0], kVectorPaths[1], kVectorPaths[2]}) {
                        if (!plat::HasPixelPath(path)) continue;
                        std::vector<uint32_t> got(want.size(), kGuard);
                        plat::WidenPixels(path, colors, row.data(), int32_t(row.size()), scale, got.data());
                        ASSERT_EQ(FirstDifference(got, want), "")
                            << name << ", " << PathName(path) << " path, " << scale << "x, " << row.size()
                            << " pixels";
                    }
                }
        }
}

// A window whose colours the vectors cannot compute (10-bit colours, or a
// converter that widens one colour its own way) keeps the table on every path.
TEST_F(PresentRows, AWindowTheVectorsCannotComputeKeepsTheTableOnEveryPath) {
    struct Case {
        const char* name;
        Uint32 format;
        bool tweak;
    };
    const Case cases[] = {{"10-bit colours", SDL_PIXELFORMAT_ARGB2101010, false},
                          {"one colour widened otherwise", SDL_PIXELFORMAT_RGB888, true}};
    const std::vector<std::vector<uint16_t>> rows = Rows();
    for (const Case& c : cases) {
        Prepare(c.format, false);
        if (c.tweak) colors.table[0x1234] ^= 0x00010000;
        int bpp = 0;
        Uint32 r = 0, g = 0, b = 0, a = 0;
        SDL_PixelFormatEnumToMasks(c.format, &bpp, &r, &g, &b, &a);
        EXPECT_FALSE(plat::FindColorComputation(&colors, false, r, g, b)) << c.name;
        for (int scale = 1; scale <= 3; ++scale)
            for (const std::vector<uint16_t>& row : rows) {
                std::vector<uint32_t> want;
                for (uint16_t p : row) want.insert(want.end(), size_t(scale), colors.table[p]);
                want.push_back(kGuard);
                for (PixelPath path : kVectorPaths) {
                    if (!plat::HasPixelPath(path)) continue;
                    std::vector<uint32_t> got(want.size(), kGuard);
                    plat::WidenPixels(path, colors, row.data(), int32_t(row.size()), scale, got.data());
                    ASSERT_EQ(FirstDifference(got, want), "")
                        << c.name << ", " << PathName(path) << " path, " << scale << "x, " << row.size() << " pixels";
                }
            }
    }
}

}  // namespace
