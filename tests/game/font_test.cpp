// The bitmap font: glyph placement, the 11-pixel pen and empty steps.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "fresh_start.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/display.h"
#include "session/session.h"
#include "platform/window.h"
#include "session/devices.h"

namespace {

// Fills the sheet around the glyphs. It differs from the glyph values 100 to 139 and from the 0 of
// the cleared back buffer, so a pixel read back tells where it came from.
constexpr uint16_t kKey = 0x0001;

using Font = FreshStart;

// A sprite sheet whose glyph cell k is filled with the value 100 + k, and a
// clear back buffer to draw on.
struct FontScreen {
    FontScreen() {
        session::LaunchOptions o;
        o.headless = true;
        const char* why = "";
        // EXPECT is used because googletest's ASSERT macros return from the function and do not
        // compile in a constructor.
        EXPECT_TRUE(session::StartSession(o, &why)) << why;
        // Made into the game's own globals, so the game's shutdown releases them.
        mainWindow = session::CreateMainWindow("test");
        directDraw = plat::CreateDisplayDevice(mainWindow);
        plat::SetDisplayMode(directDraw, 640, 480, 16);
        primarySurface = plat::CreatePrimarySurface(directDraw);
        backBuffer = plat::GetBackBuffer(primarySurface);
        SetupClipper();
        spriteSheet = plat::CreateOffscreenSurface(directDraw, 640, 480);
        plat::FillSurface(spriteSheet, kKey);
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        plat::LockSurface(spriteSheet, &p, &pitch, nullptr);
        // A glyph is 12 by 12 pixels and the cells are 13 apart: cell 0 covers x 1 to 12, cell 39
        // covers x 508 to 519, in rows 458 to 469.
        for (int k = 0; k < 40; ++k)
            for (int y = 458; y < 470; ++y)
                for (int x = 1 + 13 * k; x < 13 + 13 * k; ++x) p[y * 640 + x] = static_cast<uint16_t>(100 + k);
        plat::UnlockSurface(spriteSheet);
        SetSourceColorKey(spriteSheet);
        plat::FillSurface(backBuffer, 0);
    }
    uint16_t At(int x, int y) {
        uint16_t* p = nullptr;
        int32_t pitch = 0;
        LockBackBuffer(&p, &pitch);
        // The pitch counts bytes and a pixel has two, so half of it is the row length in pixels.
        uint16_t v = p[y * (pitch / 2) + x];
        UnlockBackBuffer();
        return v;
    }
};

// Gives the cell for a character the font has: letters from 0, digits from 26, then the four marks
// from 36, so '!' is cell 37 and its pixels read 137.
int CellOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return 26 + c - '0';
    return (int)(std::string(".!?*").find(c) + 36);
}

TEST_F(Font, GoodLuckPutsEachLetterElevenPixelsOnWithTheSpaceEmpty) {
    FontScreen s;
    DrawFontText("GOOD LUCK!", 265, 278, 10);
    const std::string text = "GOOD LUCK!";
    const int lefts[] = {265, 276, 287, 298, 309, 320, 331, 342, 353, 364};
    for (int i = 0; i < 10; ++i) {
        if (text[(size_t)i] == ' ') continue;
        // The first 11 columns are the glyph's own; the twelfth lies under the next glyph.
        for (int x = lefts[i]; x < lefts[i] + 11; ++x) {
            EXPECT_EQ(s.At(x, 278), 100 + CellOf(text[(size_t)i])) << text[(size_t)i] << " at " << x;
            EXPECT_EQ(s.At(x, 289), 100 + CellOf(text[(size_t)i]));
        }
        // The text covers rows 278 to 289; the rows right above and below stay untouched.
        EXPECT_EQ(s.At(lefts[i] + 5, 277), 0);
        EXPECT_EQ(s.At(lefts[i] + 5, 290), 0);
    }
    // "D" keeps its last column at 309; the space draws nothing after it.
    EXPECT_EQ(s.At(309, 280), 100 + CellOf('D'));
    for (int x = 310; x < 320; ++x) EXPECT_EQ(s.At(x, 280), 0) << x;
    // No glyph follows the '!', so its twelfth column, 364 + 11 = 375, remains visible.
    EXPECT_EQ(s.At(375, 280), 100 + CellOf('!'));
    EXPECT_EQ(s.At(376, 280), 0);
}

TEST_F(Font, UnmappedCharactersLeaveEmptyStepsAndLengthLimitsTheText) {
    FontScreen s;
    // The small letter is here on purpose: it has no glyph and is not turned into a capital.
    const char* marks = "-,:%a ";
    for (int i = 0; marks[i]; ++i) {
        char text[4] = {'A', marks[i], 'B', 0};
        plat::FillSurface(backBuffer, 0);
        DrawFontText(text, 100, 50, 3);
        EXPECT_EQ(s.At(105, 55), 100 + CellOf('A'));
        // 'A' covers x 100 to 111 and 'B' starts two steps on at 122, so the columns between them
        // must be empty.
        for (int x = 112; x < 122; ++x) EXPECT_EQ(s.At(x, 55), 0) << marks[i];
        EXPECT_EQ(s.At(122, 55), 100 + CellOf('B'));
    }
    plat::FillSurface(backBuffer, 0);
    DrawFontText("AB", 100, 50, 1);
    // A second letter would cover x 111 to 122, so an empty 115 shows that the length cut the
    // text.
    EXPECT_EQ(s.At(115, 55), 0);
    // A length of zero or less draws nothing; the 'A' checked below is left from the call before.
    DrawFontText("AB", 100, 50, 0);
    DrawFontText("AB", 100, 50, -3);
    EXPECT_EQ(s.At(105, 55), 100 + CellOf('A'));
    EXPECT_EQ(s.At(200, 55), 0);
}

TEST_F(Font, ALineRunningPastTheRightEdgeIsCutThere) {
    FontScreen s;
    DrawFontText("ABCDEFGH", 580, 100, 8);  // the sixth letter straddles x 640
    // The sixth letter starts at 635 and only its columns up to 639 fit on the screen. The line is
    // cut inside the glyph; the letter is not dropped whole.
    EXPECT_EQ(s.At(580 + 55, 105), 100 + CellOf('F'));
    EXPECT_EQ(s.At(639, 105), 100 + CellOf('F'));
}

TEST_F(Font, CenteredTextXRoundsHalfAPixelDown) {
    // The result is 320 less half the text width, and that half is rounded down. For 15
    // characters, 15 * 11 = 165 gives 82, so x is 238; an empty text starts at the middle, 320.
    const int cases[][2] = {{15, 238}, {10, 265}, {41, 95}, {52, 34}, {55, 18}, {0, 320}};
    for (const auto& c : cases) EXPECT_EQ(CenteredTextX(c[0]), c[1]) << c[0];
}

}  // namespace
