// Bunnies and their parachutes: motion, pictures, the ground, waves, landings.
#include "game_world.h"
#include "headless_run.h"

namespace {

using Bunnies = GameWorld;

// The generator positioned so that UpdateBunnies rolls no wave next.
void NoWaveNext() {
    // This covers the first draw only, so it suits updates in which no bunny lands: a landing
    // draws its sound first and makes the wave roll the second draw. The tests with a landing seed
    // the generator themselves.
    SeedWhere([](RandomReplay& r) { return r.Next() % 6 != 3; });
}

TEST_F(Bunnies, HangingLoopAndFallingLoop) {
    PlaceBunny(0, 100, -90);
    PlaceFallingBunny(1, 200, -90);
    // Sixty-four updates are one whole loop of the hanging bunny, 8 pictures of 8 updates each, so
    // frame and tickCount are both back at 0 afterwards. The seed is set anew in each pass because
    // every update uses up a draw.
    for (int f = 1; f <= 8 * 8; ++f) {
        NoWaveNext();
        UpdateBunnies();
        if (f == 7) {
            EXPECT_EQ(bunnies[0].frame, 0);
        }
        if (f == 8) {
            EXPECT_EQ(bunnies[0].frame, 1);
        }
        if (f == 56) {
            EXPECT_EQ(bunnies[0].frame, 7);
        }
        if (f == 5) {
            EXPECT_EQ(bunnies[1].frame, 1);
        }
        // The falling loop is shorter: 4 pictures of 5 updates each, so it wraps at update 20.
        if (f == 20) {
            EXPECT_EQ(bunnies[1].frame, 0);  // after picture 3
        }
    }
    EXPECT_EQ(bunnies[0].frame, 0);
    EXPECT_EQ(bunnies[0].tickCount, 0);
    EXPECT_EQ(bunnies[0].y, -90 + 64);
    // A falling bunny drops 2 pixels an update, twice the speed of a hanging one: 64 updates make
    // 128.
    EXPECT_EQ(bunnies[1].y, -90 + 128);
}

TEST_F(Bunnies, GroundLineIsAbove442) {
    // One step takes both bunnies exactly to 442 (441 + 1 and 440 + 2). That still counts as in
    // the air; the ground takes a bunny from 443 on.
    PlaceBunny(0, 100, 441);
    PlaceFallingBunny(1, 200, 440);
    NoWaveNext();
    UpdateBunnies();
    EXPECT_EQ(bunnies[0].y, 442);
    EXPECT_EQ(bunnies[1].y, 442);
    EXPECT_EQ(bunnies[0].active + bunnies[1].active, 2);
    EXPECT_EQ(progress.state, Playing);
}

TEST_F(Bunnies, FallingBunnySplatsAndCountsAsAKill) {
    // 441 + 2 = 443 is the first position past the ground line, and the splat appears at this
    // moved y. A bunny without a parachute ends here as a kill and the game goes on, while a
    // hanging one would end it.
    PlaceFallingBunny(4, 200, 441);
    progress.bodyCount = 7;
    progress.killsSinceCrate = 3;
    NoWaveNext();
    UpdateBunnies();
    EXPECT_EQ(bunnies[4].active, 0);
    EXPECT_EQ(parachutes[5].active, 0);
    EXPECT_EQ(progress.bodyCount, 8);
    EXPECT_EQ(progress.killsSinceCrate, 4);
    EXPECT_EQ(ActiveAt(SplatEffect), (Spots{{200, 443}}));
    EXPECT_EQ(progress.state, Playing);
    EXPECT_EQ(CountActive(LandingEffect), 0);
}

TEST_F(Bunnies, WaveFillsEveryFreeSlotInOrder) {
    PlaceBunny(1, 11, 100);
    PlaceBunny(4, 44, 100);
    PlaceBunny(7, 77, 100);
    Spots expected;
    // The predicate is also the model of the wave: once the roll hits, it replays the position
    // draws for the seven free slots and keeps them to compare with the real bunnies.
    SeedWhere([&](RandomReplay& r) {
        if (r.Next() % 6 != 3) return false;
        expected.clear();
        for (int i = 0; i < 7; ++i) {
            // The draws stand in two statements because C++ leaves the order in which call
            // arguments are evaluated open, and x has to be drawn before y.
            int32_t x = r.Next() % 608;
            // The remainder runs from 0 to 63, so a new bunny starts between -32 and -95, above
            // the screen.
            int32_t y = -32 - r.Next() % 64;
            expected.emplace_back(x, y);
        }
        return true;
    });
    uint32_t before = randomState;
    UpdateBunnies();
    // One draw for the roll and two for each of the seven free slots: 1 + 7 * 2 = 15. Taken slots
    // draw nothing.
    EXPECT_EQ(DrawsSince(before), 15);
    Spots got;
    for (int i : {0, 2, 3, 5, 6, 8, 9}) {
        const Bunny& b = bunnies[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.active, 1);
        EXPECT_EQ(b.animSet, 0);
        EXPECT_EQ(b.fallSpeed, 1);
        EXPECT_EQ(b.lastFrame, 7);
        EXPECT_EQ(b.ticksPerFrame, 8);
        EXPECT_GE(b.x, 0);
        EXPECT_LE(b.x, 607);
        EXPECT_LE(b.y, -32);
        EXPECT_GE(b.y, -95);
        // The parachute of bunny i sits in slot i + 1, because slot 0 belongs to the crate.
        EXPECT_EQ(parachutes[i + 1].active, 1);
        EXPECT_EQ(parachutes[i + 1].x, b.x);
        EXPECT_EQ(parachutes[i + 1].y, b.y - 32);
        got.emplace_back(b.x, b.y);
    }
    EXPECT_EQ(got, expected);
    // The bunnies that were there moved before the wave; they keep their parachutes.
    EXPECT_EQ(bunnies[4].y, 101);
    EXPECT_EQ(bunnies[4].x, 44);
    // UpdateBunnies has moved this bunny but not its parachute, which goes from 69 to 70 only in
    // MoveBunnyParachutes below.
    EXPECT_EQ(parachutes[5].y, 69);

    // Later that frame the new parachutes move, the new bunnies don't: 31 above.
    MoveBunnyParachutes();
    EXPECT_EQ(parachutes[1].y, bunnies[0].y - 31);
    EXPECT_EQ(parachutes[5].y, 70);
    NoWaveNext();
    UpdateBunnies();
    MoveBunnyParachutes();
    // In this second frame bunny and parachute both move one pixel, so the gap of 31 left by the
    // first frame stays.
    EXPECT_EQ(parachutes[1].y, bunnies[0].y - 31);
}

TEST_F(Bunnies, NoWaveWhenTheRollMissesOrEverySlotIsTaken) {
    NoWaveNext();
    uint32_t before = randomState;
    UpdateBunnies();
    // The roll is made in each update, even with an empty pool, and a miss costs just this one
    // draw.
    EXPECT_EQ(DrawsSince(before), 1);
    for (const Bunny& b : bunnies) EXPECT_EQ(b.active, 0);

    // At y 0 no bunny is near the ground, so no landing sound can add a draw to the count below.
    for (int i = 0; i < kBunnySlots; ++i) PlaceBunny(i, 10 * i, 0);
    SeedWhere([](RandomReplay& r) { return r.Next() % 6 == 3; });
    before = randomState;
    UpdateBunnies();
    // The roll hits, yet no position is drawn, since there is no free slot to fill.
    EXPECT_EQ(DrawsSince(before), 1);
}

TEST_F(Bunnies, CrateParachuteMovesOnItsOwn) {
    PlaceCrate(50, 100);
    PlaceBunny(0, 60, 100);
    // A speed unlike the crate's tells the two apart: slot 1 moves by its bunny's 2 pixels, and
    // slot 0 would end at 70 instead of 69 if it did the same.
    bunnies[0].fallSpeed = 2;  // slot 0 never follows bunny 0
    MoveCrateParachute();
    MoveBunnyParachutes();
    EXPECT_EQ(parachutes[0].y, 69);
    EXPECT_EQ(parachutes[1].y, 71);
    // AttachCrateParachute leaves an active slot where it is.
    crate.y = 300;
    AttachCrateParachute();
    // Hung anew, the parachute would be at 268, 32 above the crate.
    EXPECT_EQ(parachutes[0].y, 69);
}

TEST_F(Bunnies, TwoLandingsInOneFrameEndTheGameOnce) {
    PlaceBunny(2, 120, 442);   // lands first
    PlaceBunny(5, 250, 442);   // would land too; puffs instead
    PlaceFallingBunny(7, 400, 100);
    PlaceCrate(500, 300);
    PlacePickup(30, 200, 1, 10);
    int32_t landingPick = 0;
    SeedWhere([&](RandomReplay& r) {
        landingPick = r.Next() % 7;
        // The second draw must miss, or a wave would refill the emptied pool within the same
        // update and the checks for inactive bunnies would fail.
        return r.Next() % 6 != 3;
    });
    uint32_t before = randomState;
    // The clock is moved away from kNow so that the game over time has to come from the tick at
    // the landing.
    session::OverrideVirtualTick(kNow + 7);
    UpdateBunnies();

    EXPECT_EQ(progress.state, GameOver);
    EXPECT_EQ(progress.gameOverTime, kNow + 7);
    EXPECT_EQ(currentSong, landingSong);
    EXPECT_EQ(DrawsSince(before), 2);  // the landing sound, then the wave roll
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Starts(landingSounds[i]), i == landingPick ? 1u : 0u) << i;
    for (const Bunny& b : bunnies) EXPECT_EQ(b.active, 0);
    for (const Parachute& p : parachutes) EXPECT_EQ(p.active, 0);
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(pickup.active, 0);
    // The landing bunny has made its step to 443. Bunny 5 puffs at 442 and bunny 7 at 100 because
    // slot 2 ended the game before their turn to move came.
    EXPECT_EQ(ActiveAt(LandingEffect), (Spots{{120, 443}}));
    // Bunnies in slot order, then the pickup, then the crate.
    EXPECT_EQ(ActiveAt(PuffEffect), (Spots{{250, 442}, {400, 100}, {30, 200}, {500, 300}}));
    // Only the landing bunny's parachute falls away.
    EXPECT_EQ(ActiveAt(FallingChuteEffect), (Spots{{120, 411}}));
    EXPECT_EQ(CountActive(SplatEffect), 0);
    // Bunnies removed by the end of the game are not counted as kills.
    EXPECT_EQ(progress.bodyCount, 0);
}

TEST_F(Bunnies, WaveRolledInTheLandingFrameStaysInThePool) {
    PlaceBunny(0, 120, 442);
    SeedWhere([](RandomReplay& r) {
        // Skips the draw that picks the landing sound; the wave roll is the next one.
        r.Next();
        return r.Next() % 6 == 3;
    });
    UpdateBunnies();
    EXPECT_EQ(progress.state, GameOver);
    int alive = 0;
    for (const Bunny& b : bunnies) alive += b.active;
    // The landing empties the pool before the roll, so the wave finds all slots free, including
    // that of the bunny that landed.
    EXPECT_EQ(alive, kBunnySlots);
    EXPECT_EQ(CountActive(PuffEffect), 0);
}

// The same through whole frames: play without shooting until a bunny lands;
// a wave rolled in that frame waits through the statistics and the title
// screen and falls when the next game starts.
TEST(BunnyWaves, WaveOfTheLandingFrameFallsInTheNextGame) {
    // A wave bunny starts between -32 and -95 and needs 475 to 538 steps to reach 443, which puts
    // the first landing inside the dumped frames. The statistics last 16.5 s, about 1032 frames of
    // 16 ms, so even a landing in frame 650 is back at the title by about 1682, before the click
    // in 1800.
    const int firstDump = 400, lastDump = 650, restart = 1800;
    // The button is let go in the next frame: the click starts the game, and no shot disturbs the
    // bunnies.
    std::string script = "at 2 buttons L\nat 3 buttons -\n";
    for (int f = firstDump; f <= lastDump; ++f) script += "at " + std::to_string(f) + " dump\n";
    for (int f : {restart - 1, restart, restart + 1})
        script += "at " + std::to_string(f) + " dump\n";
    script += "at " + std::to_string(restart) + " buttons L\n";

    // A wave comes with one roll in six, so most seeds have none in the landing frame. The loop
    // goes on to the first seed that has one and checks only that game.
    for (int seed = 1; seed <= 40; ++seed) {
        ChildResult r = RunHeadless("seed " + std::to_string(seed) + "\n" + script);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        int landing = 0;
        for (int f = firstDump; f <= lastDump && !landing; ++f)
            if (r.at(f)["progress"]["state"] == GameOver) landing = f;
        ASSERT_NE(landing, 0) << "no landing by frame " << lastDump << " with seed " << seed;
        ASSERT_EQ(r.at(landing - 1)["progress"]["state"], Playing);
        const auto& atLanding = r.at(landing);
        // The landing has cleared the older bunnies, so a bunny active in this dump comes from a
        // wave rolled in the same frame.
        int wave = 0;
        for (const auto& b : atLanding["bunnies"]) wave += b["active"].get<int>();
        if (wave == 0) continue;  // no wave in that frame with this seed

        SCOPED_TRACE(testing::Message() << "seed " << seed << ", landing in frame " << landing);
        EXPECT_EQ(r.at(landing)["effects"]["LandingEffect"][0]["active"], 1);
        const auto& waiting = r.at(restart - 1);
        EXPECT_EQ(waiting["progress"]["state"], Title);
        EXPECT_EQ(r.at(restart)["progress"]["state"], Playing);
        // The restart frame only switches to Playing. The bunnies take their first step one frame
        // later, hence y + 1 here and not y + 2.
        const auto& falling = r.at(restart + 1);
        for (int i = 0; i < kBunnySlots; ++i) {
            SCOPED_TRACE(i);
            const auto& then = atLanding["bunnies"][(size_t)i];
            EXPECT_EQ(waiting["bunnies"][(size_t)i], then);  // unmoved through GameOver and Title
            if (!then["active"].get<int>()) continue;
            EXPECT_LE(then["y"].get<int>(), -32);
            EXPECT_EQ(atLanding["parachutes"][(size_t)i + 1]["y"].get<int>(), then["y"].get<int>() - 31);
            EXPECT_EQ(falling["bunnies"][(size_t)i]["active"], 1);
            EXPECT_EQ(falling["bunnies"][(size_t)i]["y"].get<int>(), then["y"].get<int>() + 1);
            // The gap is still 31: the bunny is at y + 1, its parachute at y + 1 - 31 = y - 30.
            EXPECT_EQ(falling["parachutes"][(size_t)i + 1]["y"].get<int>(), then["y"].get<int>() - 30);
        }
        return;
    }
    FAIL() << "no seed rolled a wave in its landing frame";
}

}  // namespace
