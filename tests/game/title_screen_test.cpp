// The title screen drawn from small pictures made by the test: the key-colour
// backdrop, the title picture's inner part, the text, and no crosshair.
#include <gtest/gtest.h>

#include "bmp_fixture.h"
#include "headless_run.h"

namespace {

const Rgb kSheetKey{10, 20, 90}, kGlyph{250, 250, 250}, kCrosshair{0, 250, 0};
const Rgb kTitleKey{250, 0, 250}, kBorder{250, 0, 0}, kTitle{0, 120, 250};

// Passes a colour through 16-bit 5-6-5 and back, so that expected colours lose the same low bits
// as the pixels in the shot.
Rgb Shown(Rgb c) { return From565(To565(c)); }

std::filesystem::path TitleFixture() {
    auto dir = MakeTempDir("title");
    std::filesystem::create_directories(dir / "gfx");
    WriteBmp(dir / "gfx/gfx001.dat", 640, 480, [](int x, int y) {
        // Forty solid glyph cells, 12 by 12 and 13 apart: x 1 to 12 is the first, x 13 a gap,
        // since (13 - 1) % 13 is 12.
        if (y >= 458 && y < 470 && x >= 1 && x < 521 && (x - 1) % 13 < 12) return kGlyph;
        if (x >= 67 && x < 99 && y >= 232 && y < 264) return kCrosshair;
        return kSheetKey;
    });
    // A 320 by 240 picture inside a one-pixel border; only the corner pixel of that border holds
    // the key colour.
    WriteBmp(dir / "gfx/gfx000.dat", 322, 242, [](int x, int y) {
        if (x == 0 && y == 0) return kTitleKey;
        if (x == 0 || y == 0 || x == 321 || y == 241) return kBorder;
        if (x == 50 && y == 60) return kTitleKey;  // a transparent hole
        return kTitle;
    });
    return dir;
}

TEST(TitleScreen, TitlePictureAndTextOverTheSheetsKeyColour) {
    ChildSpec o;
    o.dir = TitleFixture();
    const auto shot = (o.dir / "title.bmp").string();
    ChildResult r = RunHeadless("at 1 shot " + shot + "\n", o);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Picture p = ReadBmp(shot);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const Rgb c = p.at(x, y);
            ASSERT_FALSE(c == Shown(kBorder)) << "border shown at " << x << "," << y;
            ASSERT_FALSE(c == Shown(kCrosshair)) << "crosshair on the title screen";
            if (x >= 160 && x < 480 && y < 240) {
                // The hole at 50, 60 in the file loses the border's one pixel each way, giving 49,
                // 59, and the picture starts at x 160.
                const bool hole = x == 160 + 49 && y == 59;
                ASSERT_EQ(c, hole ? Shown(kSheetKey) : Shown(kTitle)) << x << "," << y;
            } else if (y < 258 || (y > 302 && y < 333) || y > 467) {
                // Only rows without text are held to the key colour; in the others just the border
                // and crosshair colours are ruled out.
                ASSERT_EQ(c, Shown(kSheetKey)) << x << "," << y;
            }
        }
    // The story's first line starts at x 34, y 260 with a "C".
    EXPECT_EQ(p.at(34, 260), Shown(kGlyph));
    EXPECT_EQ(p.at(33, 260), Shown(kSheetKey));
}

TEST(TitleScreen, MissingPicturesLeaveTheScreenEmptyButTheGameRuns) {
    ChildSpec o;
    o.dir = MakeTempDir("nopictures");
    // The dumps fall on either side of the click, so they show the state before and after it.
    ChildResult r = RunHeadless("at 2 dump\nat 3 buttons L\nat 5 dump\n", o);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.at(2)["fatalMessages"].empty());
    EXPECT_EQ(r.at(2)["progress"]["state"], 0);
    EXPECT_EQ(r.at(5)["progress"]["state"], 1) << "the click in frame 3 starts a game";
}

}  // namespace
