/*
 * Checks the game's state changes, clocks and texts by setting the shared progress record and a
 * virtual tick, running one game function or a single frame, and then looking at the record, the
 * back buffer or the score file. No test waits for real time: the tick is overridden before the
 * call, so a rule can be probed one millisecond before its limit and exactly on it. Screen checks
 * mostly compare strips of pixels from two moments rather than stored pictures. Several tests
 * start just below the largest 32-bit tick, so that an elapsed time computed other than by
 * unsigned subtraction shows up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/sound_catalogue.h"
#include "game/hud.h"
#include "graphics/font.h"
#include "in_process_game.h"
#include "input/mouse.h"

namespace {

// The fixture's helpers work on the running game's globals, so each test sets the progress fields
// it depends on before it runs a frame.
class GameStatesTest : public InProcessGame {
protected:
    // Rows y to y + 11 of the back buffer, the height of one line of text.
    static std::vector<uint16_t> TextRow(int32_t y) {
        std::vector<uint16_t> row;
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        // A failed lock gives an empty row. Two empty rows are equal, so a comparison that expects
        // a difference fails rather than passing on no data.
        if (!LockForTest(&pixels, &pitch)) return row;
        // The pitch is in bytes and a pixel takes two, hence the division by 2. Rows are appended
        // one after another, giving 12 * 640 = 7680 values.
        for (int32_t r = y; r < y + 12; ++r)
            for (int32_t x = 0; x < 640; ++x) row.push_back(pixels[r * (pitch / 2) + x]);
        UnlockBackBuffer();
        return row;
    }
    // Runs one GameOver frame at a chosen age of the screen. gameOverTime must be set first; the
    // sum is unsigned and may wrap past zero, which the frame has to cope with.
    void GameOverFrameAt(uint32_t elapsed) {
        session::OverrideVirtualTick(progress.gameOverTime + elapsed);
        RunGameOverFrame();
    }
};

// The characters title lines may use: capitals, digits, space and four signs. Lower-case letters
// and commas, for example, make the title test fail.
bool AllowedInFont(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '!' ||
           c == '?' || c == '*';
}

}  // namespace

// Needs no running game, since it reads only the table of title lines. The stored length has to
// match the text because the centring is worked out from it.
TEST(TitleLines, EveryLineIsDrawableAndCentredAtItsLength) {
    const int32_t lengths[kTitleLineCount] = {52, 55, 45, 47, 52, 53, 48, 50, 38};
    for (int i = 0; i < kTitleLineCount; ++i) {
        const TitleLine& line = titleLines[i];
        EXPECT_EQ(static_cast<int32_t>(std::strlen(line.text)), line.length) << line.text;
        EXPECT_EQ(line.length, lengths[i]);
        // A character is 11 pixels wide and the screen's middle is 320. For 47 characters, 11 * 47
        // = 517, halved and rounded down to 258, which puts the line at x 62.
        EXPECT_EQ(line.x, 320 - (11 * line.length) / 2) << line.text;
        for (const char* c = line.text; *c; ++c) EXPECT_TRUE(AllowedInFont(*c)) << line.text;
    }
    EXPECT_STREQ(titleLines[3].text, "CLICK ANY MOUSE BUTTON TO LET THE MAYHEM BEGIN!");
}

// The crosshair starts well off centre, so finding it at (320, 240) proves that StartGame moved
// it. Both clocks must take the same tick, or the first survival second would be measured from an
// old stamp.
TEST_F(GameStatesTest, StartGameStampsTheClocksAndRecentresTheCrosshair) {
    crosshairX = 500;
    crosshairY = 17;
    session::OverrideVirtualTick(4321);
    StartGame();
    EXPECT_EQ(progress.state, Playing);
    EXPECT_EQ(progress.gameStartTime, 4321u);
    EXPECT_EQ(progress.clockTickTime, 4321u);
    EXPECT_EQ(crosshairX, 320);
    EXPECT_EQ(crosshairY, 240);
    EXPECT_EQ(currentSong, gameSong);
}

// A second counts once 1000 ticks have passed since the stamp, and the stamp moves only then. At
// 99:59 the seconds go back to 0 while the minutes stay at 99. In the wrap cases, 0xFFFFFF00 to
// 0x2F0 is 256 + 752 = 1008 ticks and counts, while 0x2E7 gives 999 and does not.
TEST_F(GameStatesTest, SurvivalClockTicksOnceASecondAndHoldsAt99Minutes) {
    struct Case {
        int32_t minutes, seconds;
        uint32_t stamp, now;
        int32_t wantMinutes, wantSeconds;
        uint32_t wantStamp;
    } cases[] = {
        {0, 0, 5000, 5999, 0, 0, 5000},
        {0, 0, 5000, 6000, 0, 1, 6000},
        {0, 0, 5000, 6017, 0, 1, 6017},  // the stamp is now, not stamp + 1000
        {0, 59, 5000, 6000, 1, 0, 6000},
        {1, 4, 5000, 6000, 1, 5, 6000},
        {98, 59, 5000, 6000, 99, 0, 6000},
        {99, 59, 5000, 6000, 99, 0, 6000},
        {0, 3, 0xFFFFFF00u, 0x000002F0u, 0, 4, 0x2F0},  // across the tick count's wrap
        {0, 3, 0xFFFFFF00u, 0x000002E7u, 0, 3, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        progress.survivalMinutes = c.minutes;
        progress.survivalSeconds = c.seconds;
        progress.clockTickTime = c.stamp;
        session::OverrideVirtualTick(c.now);
        TickSurvivalClock();
        EXPECT_EQ(progress.survivalMinutes, c.wantMinutes) << c.minutes << ":" << c.seconds;
        EXPECT_EQ(progress.survivalSeconds, c.wantSeconds) << c.minutes << ":" << c.seconds;
        EXPECT_EQ(progress.clockTickTime, c.wantStamp);
    }
}

// The cases cover the edges of the rate: no shots gives 0.0 rather than a division by zero, and 7
// hits from 5 shots is held at 100.0. Seconds are padded to two digits, so one minute and five
// seconds reads 1.05, not 1.5.
TEST_F(GameStatesTest, StatisticsLinesReadAsThePlayerSeesThem) {
    struct Case {
        int32_t hits, shots, bodies, minutes, seconds;
        const char* lines[kStatisticsLineCount];
    } cases[] = {
        {0, 0, 0, 0, 0,
         {"BULLET HIT RATE 0.0 PERCENT", "SHOTS FIRED 0", "TOTAL HITS 0", "TOTAL BODYCOUNT 0",
          "MASSACRE DURABILITY 0.00"}},
        {7, 5, 3, 1, 5,
         {"BULLET HIT RATE 100.0 PERCENT", "SHOTS FIRED 5", "TOTAL HITS 7", "TOTAL BODYCOUNT 3",
          "MASSACRE DURABILITY 1.05"}},
        {2, 3, 12, 2, 30,
         {"BULLET HIT RATE 66.7 PERCENT", "SHOTS FIRED 3", "TOTAL HITS 2", "TOTAL BODYCOUNT 12",
          "MASSACRE DURABILITY 2.30"}},
        {0, 40, 0, 99, 59,
         {"BULLET HIT RATE 0.0 PERCENT", "SHOTS FIRED 40", "TOTAL HITS 0", "TOTAL BODYCOUNT 0",
          "MASSACRE DURABILITY 99.59"}},
        {50000, 50000, 1, 0, 10,
         {"BULLET HIT RATE 100.0 PERCENT", "SHOTS FIRED 50000", "TOTAL HITS 50000",
          "TOTAL BODYCOUNT 1", "MASSACRE DURABILITY 0.10"}},
    };
    for (const Case& c : cases) {
        progress.hits = c.hits;
        progress.shotsFired = c.shots;
        progress.bodyCount = c.bodies;
        progress.survivalMinutes = c.minutes;
        progress.survivalSeconds = c.seconds;
        double rate = HitRate();
        EXPECT_GE(rate, 0.0);
        EXPECT_LE(rate, 100.0);
        for (int32_t line = 0; line < kStatisticsLineCount; ++line) {
            // Each call overwrites the shared textBuffer, so the text is checked before the next
            // line is printed. The returned length must equal the text's own.
            int32_t length = PrintStatisticsLine(line, rate);
            EXPECT_STREQ(textBuffer, c.lines[line]);
            EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.lines[line])));
        }
    }
}

// The lines stand at least 15 pixels apart and a strip is 12 high, so a change in one strip cannot
// come from the neighbouring line.
TEST_F(GameStatesTest, GameOverScreenRevealsOneLineAMoreEachSecond) {
    progress.state = GameOver;
    progress.gameOverTime = 50000;
    struct Reveal {
        uint32_t at;
        int32_t y;
    } reveals[] = {{2000, 210}, {3000, 225}, {4000, 240}, {5000, 255},
                   {6000, 270}, {7000, 285}, {8000, 315}};
    GameOverFrameAt(0);
    std::vector<uint16_t> shown = TextRow(180);
    // Lays the bare background over the finished frame, so the second strip shows the same place
    // without text.
    DrawBackground();
    EXPECT_NE(shown, TextRow(180)) << "GAME OVER! is shown from the first frame";
    for (const Reveal& r : reveals) {
        // One millisecond early, the line must still be missing. If it were already drawn, both
        // strips would be equal and the comparison would fail, so this catches a line that comes
        // too soon as well as one that comes too late.
        GameOverFrameAt(r.at - 1);
        std::vector<uint16_t> before = TextRow(r.y);
        GameOverFrameAt(r.at);
        EXPECT_NE(TextRow(r.y), before) << "line at y " << r.y << " not shown at " << r.at;
        GameOverFrameAt(r.at + 500);
    }
    EXPECT_EQ(progress.state, GameOver);
}

TEST_F(GameStatesTest, GameOverSongStartsOnceAtTwoSecondsAndTheScreenEndsAt16500) {
    progress.state = GameOver;
    progress.gameOverTime = 0xFFFFF000u;  // the screen spans the wrap of the tick count
    // landingSong serves as a marker for whether the GameOver song was started, which works only
    // if the two songs differ.
    ASSERT_NE(gameOverSong, landingSong);
    PlaySong(landingSong);
    GameOverFrameAt(1999);
    EXPECT_EQ(progress.gameOverSongStarted, 0);
    EXPECT_EQ(currentSong, landingSong);
    GameOverFrameAt(2000);
    EXPECT_EQ(progress.gameOverSongStarted, 1);
    EXPECT_EQ(currentSong, gameOverSong);
    PlaySong(landingSong);  // a second start would bring it back
    GameOverFrameAt(9000);
    EXPECT_EQ(currentSong, landingSong);
    GameOverFrameAt(16499);
    EXPECT_EQ(progress.state, GameOver);
    EXPECT_FALSE(std::filesystem::exists("hiscore.dat"));
    GameOverFrameAt(16500);
    EXPECT_EQ(progress.state, Title);
    EXPECT_EQ(currentSong, titleSong);
    EXPECT_TRUE(std::filesystem::exists("hiscore.dat"));
}

// Sorts the progress fields into three groups: those refilled to starting supplies, those cleared
// to zero, and those that must survive the return untouched.
TEST_F(GameStatesTest, ReturnToTitleResetsTheGameAndSavesTheTopScore) {
    int32_t n = 1;
    // Gives the fields distinct values from 2 upwards, so none already holds what the reset should
    // produce: bullets is 2 before it becomes 30, magazines 3 and shells 4 before they become 5.
    for (int32_t* field : {&progress.bullets, &progress.magazines, &progress.shells,
                           &progress.bodyCount, &progress.shotsFired, &progress.hits,
                           &progress.killsSinceCrate, &progress.pickupAge,
                           &progress.machineGunTimer, &progress.machineGunReady,
                           &progress.shotgunTimer, &progress.shotgunReady, &progress.shotgunPumping,
                           &progress.shotgunAimX, &progress.shotgunAimY, &progress.trickleTimer,
                           &progress.survivalMinutes, &progress.survivalSeconds,
                           &progress.topScoreSoundPlayed, &progress.bannerDone,
                           &progress.gameOverSongStarted})
        *field = ++n;
    progress.state = GameOver;
    progress.topBodyCount = 0x0A0B0C0D;
    progress.shotgunPressTime = 111;
    progress.gameStartTime = 222;
    progress.gameOverTime = 333;
    progress.clockTickTime = 444;
    // A copy taken before the call, against which the surviving fields are compared.
    GameProgress before = progress;

    ReturnToTitle();

    EXPECT_EQ(progress.state, Title);
    EXPECT_EQ(currentSong, titleSong);
    EXPECT_EQ(progress.magazines, 5);
    EXPECT_EQ(progress.shells, 5);
    EXPECT_EQ(progress.bullets, 30);
    for (int32_t value : {progress.bannerDone, progress.topScoreSoundPlayed, progress.machineGunReady,
                          progress.shotgunReady, progress.shotgunTimer, progress.machineGunTimer,
                          progress.killsSinceCrate, progress.pickupAge, progress.shotgunPumping,
                          progress.bodyCount, progress.hits, progress.shotsFired,
                          progress.survivalSeconds, progress.survivalMinutes,
                          progress.gameOverSongStarted})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(progress.topBodyCount, before.topBodyCount);
    EXPECT_EQ(progress.shotgunAimX, before.shotgunAimX);
    EXPECT_EQ(progress.shotgunAimY, before.shotgunAimY);
    EXPECT_EQ(progress.shotgunPressTime, before.shotgunPressTime);
    EXPECT_EQ(progress.trickleTimer, before.trickleTimer);
    EXPECT_EQ(progress.gameStartTime, before.gameStartTime);
    EXPECT_EQ(progress.gameOverTime, before.gameOverTime);
    EXPECT_EQ(progress.clockTickTime, before.clockTickTime);
    // The file holds just the four bytes of the score, lowest first: 0x0A0B0C0D is stored as 0D 0C
    // 0B 0A. Four different bytes make a wrong order visible.
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\x0D\x0C\x0B\x0A", 4));
    EXPECT_EQ(fatalMessageCount, 0);
}

// The start lies 1024 ticks before the wrap, so the frame at 1999 already reads a tick of 975. A
// plain comparison of tick values would get the banner's age wrong here.
TEST_F(GameStatesTest, BannerStaysUpUntilTwoSecondsHavePassed) {
    progress.state = Playing;
    progress.gameStartTime = 0xFFFFFC00u;  // across the wrap of the tick count
    progress.clockTickTime = 0xFFFFFC00u;
    session::OverrideVirtualTick(0xFFFFFC00u + 1999);
    RunPlayingFrame();
    EXPECT_EQ(progress.bannerDone, 0);
    std::vector<uint16_t> withBanner = TextRow(203);
    session::OverrideVirtualTick(0xFFFFFC00u + 2000);
    RunPlayingFrame();
    EXPECT_EQ(progress.bannerDone, 1);
    session::OverrideVirtualTick(0xFFFFFC00u + 2016);
    // The strip is compared one frame after bannerDone is set, so the frame that sets the flag may
    // still show the banner.
    RunPlayingFrame();
    EXPECT_NE(TextRow(203), withBanner) << "START GAME WITH is still shown";
}

// The HUD is drawn over the crosshair: with the crosshair on the magazine icon,
// every opaque pixel of the icon still shows the icon.
TEST_F(GameStatesTest, TheHudLiesOverTheCrosshair) {
    progress.state = Playing;
    // Keeps the start banner out of the frame.
    progress.bannerDone = 1;
    crosshairX = 16;  // the sprite's corner at (0, 0), on the magazine icon
    crosshairY = 0;
    RunPlayingFrame();
    // The frame could have moved the crosshair; without the overlap at the corner, the pixel
    // checks below would say nothing about drawing order.
    ASSERT_EQ(crosshairX, 16);
    ASSERT_EQ(crosshairY, 0);

    uint16_t* sheet = nullptr;
    int32_t sheetPitch = 0;
    ASSERT_TRUE(plat::LockSurface(spriteSheet, &sheet, &sheetPitch, nullptr));
    // The sheet's top left pixel gives the transparent colour, so it need not be written here as a
    // fixed value.
    const uint16_t key = sheet[0];
    auto at = [&](int32_t left, int32_t top, int32_t x, int32_t y) {
        return sheet[(top + y) * (sheetPitch / 2) + left + x];
    };
    // Both pictures are copied out while the sheet is locked, because its pixel pointer must not
    // be used after the unlock.
    std::vector<uint16_t> icon, cross;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            icon.push_back(at(100, 232, x, y));
            cross.push_back(at(67, 232, x, y));
        }
    plat::UnlockSurface(spriteSheet);

    int covered = 0;  // icon pixels the crosshair would hide if it came last
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            const uint16_t want = icon[size_t(y * 32 + x)], over = cross[size_t(y * 32 + x)];
            if (want == key) continue;
            // Counts only places where both pictures are opaque and differ in colour, since
            // nowhere else does the drawing order change the pixel.
            if (over != key && over != want) ++covered;
            EXPECT_EQ(PixelAt(x, y), want) << "at " << x << ", " << y;
        }
    EXPECT_GT(covered, 0) << "the two pictures do not overlap; the test shows nothing";
}
