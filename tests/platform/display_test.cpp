// The display surfaces: keyed and plain blits, clipping at every edge, fills,
// bitmap loading with its scaling and the key colour.
#include <gtest/gtest.h>

#include <vector>

#include "bmp_fixture.h"
#include "graphics/display.h"
#include "fresh_start.h"
#include "headless_display.h"
#include "headless_run.h"
#include "platform/display.h"
#include "session/session.h"
#include "platform/window.h"
#include "session/devices.h"

namespace {

using DisplayBlit = FreshStart;
using DisplayBitmap = FreshStart;
using DisplayLock = FreshStart;

// Owns everything it makes, so the sanitizer build sees no leaks.
struct HeadlessDisplay : HeadlessDisplayDevice {
    plat::Surface* primary = nullptr;
    plat::Surface* back = nullptr;
    plat::Clipper* clipper = nullptr;
    std::vector<plat::Surface*> owned;
    HeadlessDisplay() {
        primary = plat::CreatePrimarySurface(display);
        // The back buffer is obtained from the primary surface, so the destructor releases the
        // primary and makes no separate call for this one.
        back = plat::GetBackBuffer(primary);
    }
    ~HeadlessDisplay() {
        for (plat::Surface* s : owned) plat::ReleaseSurface(s);
        plat::ReleaseSurface(primary);
        plat::ReleaseClipper(clipper);
    }
    // A null goes through unrecorded, so a test can wrap a load that may fail and check the result
    // itself.
    plat::Surface* Own(plat::Surface* s) {
        if (s) owned.push_back(s);
        return s;
    }
    // Call it at most once per display: a second call would overwrite the pointer, and the
    // destructor releases only the clipper it finds there.
    void Clip() {
        clipper = plat::CreateClipper(display);
        plat::Rect screen{0, 0, 640, 480};
        ASSERT_TRUE(plat::SetClipList(clipper, &screen, 1));
        ASSERT_TRUE(plat::AttachClipper(back, clipper));
    }
    uint16_t Pixel(plat::Surface* s, int x, int y) {
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        EXPECT_TRUE(plat::LockSurface(s, &p, &pitch, nullptr));
        // The pitch is in bytes and a pixel takes two, hence the halving. At a pitch of 1280,
        // pixel (5, 2) is at 2 * 640 + 5 = 1285. Since each read takes its own lock, a test must
        // not hold one on the same surface.
        uint16_t v = p[y * (pitch / 2) + x];
        plat::UnlockSurface(s);
        return v;
    }
    void SetPixel(plat::Surface* s, int x, int y, uint16_t v) {
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(plat::LockSurface(s, &p, &pitch, nullptr));
        p[y * (pitch / 2) + x] = v;
        plat::UnlockSurface(s);
    }
    // A 32x32 sprite whose pixel (x, y) holds 1000 + 32y + x, keyed on 7.
    plat::Surface* NumberedSprite() {
        plat::Surface* s = Own(plat::CreateOffscreenSurface(display, 32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) SetPixel(s, x, y, static_cast<uint16_t>(1000 + 32 * y + x));
        // The pixels run from 1000 to 2023, so none equals the key and the whole sprite is opaque
        // until a test writes a 7 into it.
        plat::SetSourceKey(s, 7);
        return s;
    }
};

TEST_F(DisplayBlit, KeyedPixelsLeaveTheDestinationAloneEvenInsideThePicture) {
    HeadlessDisplay d;
    plat::Surface* sprite = d.NumberedSprite();
    d.SetPixel(sprite, 5, 5, 7);  // the key colour in the middle of the picture
    plat::FillSurface(d.back, 42);
    plat::Rect dst{100, 100, 132, 132}, src{0, 0, 32, 32};
    ASSERT_TRUE(plat::Blit(d.back, &dst, sprite, &src, plat::kBlitKeySource));
    EXPECT_EQ(d.Pixel(d.back, 105, 105), 42);
    // The neighbour is sprite pixel (6, 5), 1000 + 160 + 6 = 1166, which shows that only the keyed
    // pixel was skipped.
    EXPECT_EQ(d.Pixel(d.back, 106, 105), 1000 + 5 * 32 + 6);
    // Unkeyed, the key colour is copied like any other.
    ASSERT_TRUE(plat::Blit(d.back, &dst, sprite, &src, plat::kBlitPlain));
    EXPECT_EQ(d.Pixel(d.back, 105, 105), 7);
}

struct ClipCase {
    const char* name;
    int left, top;
};

// Every screen pixel is compared, so both a missing part and a stray pixel outside the sprite are
// caught. Each case gets a display of its own, which keeps one case's drawing out of the next.
TEST_F(DisplayBlit, ClippedSpritesShowExactlyTheirOnScreenPartUnshifted) {
    const ClipCase cases[] = {
        {"half above", 200, -16}, {"left", -20, 100},   {"right", 620, 100},
        {"below", 300, 470},      {"crosshair at its lowest", 608, 455}, {"corner", -5, -9},
    };
    for (const ClipCase& c : cases) {
        HeadlessDisplay d;
        d.Clip();
        plat::Surface* sprite = d.NumberedSprite();
        plat::FillSurface(d.back, 0);
        plat::Rect dst{c.left, c.top, c.left + 32, c.top + 32}, src{0, 0, 32, 32};
        ASSERT_TRUE(plat::Blit(d.back, &dst, sprite, &src, plat::kBlitKeySource)) << c.name;
        for (int y = 0; y < 480; y += 1)
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= c.left && x < c.left + 32 && y >= c.top && y < c.top + 32;
                // Cutting the left or top must advance the source by the same amount. In the
                // corner case, at -5,-9, screen pixel (0, 0) has to show sprite pixel (5, 9), 1000
                // + 288 + 5 = 1293; a shifted picture would show 1000 there.
                const uint16_t want = inside ? static_cast<uint16_t>(1000 + 32 * (y - c.top) + (x - c.left)) : 0;
                ASSERT_EQ(d.Pixel(d.back, x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST_F(DisplayBlit, WithoutAClipperABlitReachingOutsideDrawsNothing) {
    HeadlessDisplay d;
    plat::Surface* sprite = d.NumberedSprite();
    plat::FillSurface(d.back, 0);
    // One column hangs over the left edge. The two pixels checked below are the first and the last
    // that a clipped blit would have drawn.
    plat::Rect dst{-1, 10, 31, 42}, src{0, 0, 32, 32};
    plat::Blit(d.back, &dst, sprite, &src, plat::kBlitKeySource);
    EXPECT_EQ(d.Pixel(d.back, 0, 10), 0);
    EXPECT_EQ(d.Pixel(d.back, 30, 41), 0);
    // The same blit moved one pixel to the right fits and must draw, so the blank result above
    // comes from the overhang and not from the sprite or the key.
    plat::Rect inside{0, 10, 32, 42};
    ASSERT_TRUE(plat::Blit(d.back, &inside, sprite, &src, plat::kBlitKeySource));
    EXPECT_EQ(d.Pixel(d.back, 0, 10), 1000);
}

TEST_F(DisplayBlit, DifferentSizesAreScaledAndFillCoversEverything) {
    HeadlessDisplay d;
    d.Clip();
    plat::Surface* sprite = d.NumberedSprite();
    plat::Rect dst{0, 0, 64, 64}, src{0, 0, 32, 32};
    ASSERT_TRUE(plat::Blit(d.back, &dst, sprite, &src, plat::kBlitPlain));
    EXPECT_EQ(d.Pixel(d.back, 0, 0), 1000);
    // At twice the size each sprite pixel covers a 2x2 block, so (1, 1) still shows sprite pixel
    // (0, 0), and (63, 63) shows the last one, (31, 31).
    EXPECT_EQ(d.Pixel(d.back, 1, 1), 1000);
    EXPECT_EQ(d.Pixel(d.back, 63, 63), 1000 + 31 * 32 + 31);
    // 0x1234 is 4660, above any value in the sprite, so a pixel the fill missed cannot pass for a
    // filled one.
    ASSERT_TRUE(plat::FillSurface(d.back, 0x1234));
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 5) ASSERT_EQ(d.Pixel(d.back, x, y), 0x1234);
}

TEST_F(DisplayBitmap, LoadsScalesToTheAskedSizeAndKeysOnTheTopLeftPixel) {
    HeadlessDisplay d;
    const auto dir = MakeTempDir("bmp");
    const Rgb key{16, 24, 64}, paint{250, 200, 40};
    // 2x2: key at the top left, paint elsewhere.
    WriteBmp(dir / "p.bmp", 2, 2, [&](int x, int y) { return (x == 0 && y == 0) ? key : paint; });
    // Going from 2x2 to 8x6 turns each file pixel into a block 4 wide and 3 high. The key block
    // therefore ends at (3, 2), and (4, 2) is the first paint pixel beside it.
    plat::Surface* s = d.Own(plat::LoadBitmapFile(d.display, (dir / "p.bmp").c_str(), 8, 6));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(plat::SurfaceWidth(s), 8);
    EXPECT_EQ(plat::SurfaceHeight(s), 6);
    EXPECT_EQ(d.Pixel(s, 3, 2), To565(key));
    EXPECT_EQ(d.Pixel(s, 4, 2), To565(paint));
    EXPECT_EQ(d.Pixel(s, 7, 5), To565(paint));
    // Reading the key twice gives the same value and changes nothing.
    EXPECT_EQ(SurfaceKeyColor(s), To565(key));
    EXPECT_EQ(SurfaceKeyColor(s), To565(key));
    EXPECT_EQ(d.Pixel(s, 0, 0), To565(key));

    EXPECT_EQ(plat::LoadBitmapFile(d.display, (dir / "missing.bmp").c_str(), 8, 6), nullptr);
    // The file begins with the BM signature of a real bitmap, so a loader that checked only those
    // two bytes would accept it.
    WriteFile(dir / "junk.bmp", "BM not really a bitmap");
    EXPECT_EQ(plat::LoadBitmapFile(d.display, (dir / "junk.bmp").c_str(), 8, 6), nullptr);
}

TEST_F(DisplayLock, ALockedSurfaceRefusesBlitsAndASecondLock) {
    HeadlessDisplay d;
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    plat::PixelFormat format{};
    ASSERT_TRUE(plat::LockSurface(d.back, &p, &pitch, &format));
    // 640 pixels of two bytes each, with no padding at the end of a row.
    EXPECT_EQ(pitch, 1280);
    EXPECT_EQ(format.greenMask, 0x07E0u);
    EXPECT_FALSE(plat::LockSurface(d.back, &p, &pitch, &format));
    // The same fill is refused here and accepted after the unlock, so the lock alone accounts for
    // the refusal.
    EXPECT_FALSE(plat::FillSurface(d.back, 1));
    plat::UnlockSurface(d.back);
    EXPECT_TRUE(plat::FillSurface(d.back, 1));
}

}  // namespace
