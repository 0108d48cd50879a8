// The supply crate and the ammunition pickup: spawning, falling, the ground.
#include "game_world.h"

namespace {

using Crate = GameWorld;

// The crate's part of a Playing frame: its parachute moves first.
void CrateFrame() {
    // This step only moves the parachute in slot 0; the crate follows in UpdateCrate, so at speed
    // 1 the gap is the same after each whole frame.
    MoveCrateParachute();
    UpdateCrate();
}

TEST_F(Crate, SpawnPlaysItsSoundAndHangsItUnderAParachute) {
    SpawnCrate(123, -32);
    EXPECT_EQ(crate.active, 1);
    EXPECT_EQ(crate.x, 123);
    EXPECT_EQ(crate.y, -32);
    EXPECT_EQ(crate.fallSpeed, 1);
    EXPECT_EQ(parachutes[0].active, 1);
    EXPECT_EQ(parachutes[0].x, 123);
    EXPECT_EQ(parachutes[0].y, -64);
    EXPECT_EQ(parachutes[0].fallSpeed, 1);
    EXPECT_EQ(Starts(crateDropSound), 1u);
    // Both move in the crate's first frame: the gap stays 32.
    CrateFrame();
    EXPECT_EQ(crate.y, -31);
    EXPECT_EQ(parachutes[0].y, -63);
}

TEST_F(Crate, NoSpawnWhileACrateOrAPickupIsActive) {
    PlaceCrate(10, 10);
    SpawnCrate(300, -32);
    EXPECT_EQ(crate.x, 10);
    // Crate and parachute are cleared by hand so that the pickup alone has to stop the second
    // spawn.
    crate.active = 0;
    parachutes[0].active = 0;
    PlacePickup(50, 50, 0, 3);
    SpawnCrate(300, -32);
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(parachutes[0].active, 0);
    // A refused spawn is silent as well.
    EXPECT_EQ(Starts(crateDropSound), 0u);
}

TEST_F(Crate, ReachesTheGroundAfter474FramesAndYieldsNothing) {
    SpawnCrate(200, -32);
    // -32 + 473 = 441, the last position in the air. The crate bursts on reaching 442, one pixel
    // earlier than a bunny, which still hangs there.
    for (int f = 1; f <= 473; ++f) CrateFrame();
    EXPECT_EQ(crate.active, 1);
    EXPECT_EQ(crate.y, 441);
    CrateFrame();
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(parachutes[0].active, 0);
    EXPECT_EQ(pickup.active, 0);
    EXPECT_EQ(ActiveAt(CrateBurstEffect), (Spots{{200, 442}}));
    EXPECT_EQ(CrateBurstEffect.records[0].fallSpeed, 0);
    // The parachute has made the same 474 steps from -64, which gives 410.
    EXPECT_EQ(ActiveAt(FallingChuteEffect), (Spots{{200, 410}}));
}

TEST_F(Crate, WithoutItsParachuteTheCrateOnlyBursts) {
    PlaceCrate(200, 438);
    parachutes[0].active = 0;
    // At 2 pixels a frame the crate goes from 438 to 440 and then to 442, where it bursts.
    crate.fallSpeed = 2;
    CrateFrame();
    EXPECT_EQ(crate.active, 1);  // 440
    CrateFrame();
    EXPECT_EQ(crate.active, 0);
    EXPECT_EQ(ActiveAt(CrateBurstEffect), (Spots{{200, 442}}));
    EXPECT_EQ(CountActive(FallingChuteEffect), 0);
}

TEST_F(Crate, SpawnPickupDrawsItsKind) {
    // The replay works on a copy of the generator's state, so it foretells the draw without using
    // it up.
    RandomReplay replay{randomState};
    int32_t kind = replay.Next() % 2;
    // A leftover age shows that the spawn sets it back to 0.
    progress.pickupAge = 17;
    SpawnPickup(64, 100);
    EXPECT_EQ(pickup.active, 1);
    EXPECT_EQ(pickup.kind, kind);
    EXPECT_EQ(pickup.x, 64);
    EXPECT_EQ(pickup.y, 100);
    EXPECT_EQ(pickup.fallSpeed, 2);
    EXPECT_EQ(progress.pickupAge, 0);
    // A second release while it falls changes nothing and draws nothing.
    uint32_t before = randomState;
    SpawnPickup(300, 300);
    EXPECT_EQ(pickup.x, 64);
    EXPECT_EQ(DrawsSince(before), 0);
}

TEST_F(Crate, PickupAgeCountsTo30AndStays) {
    // Starting at -300 keeps the pickup off the ground through all 69 updates; it ends at -162.
    SpawnPickup(64, -300);
    for (int f = 1; f <= 29; ++f) UpdatePickup();
    EXPECT_EQ(progress.pickupAge, 29);
    for (int f = 1; f <= 40; ++f) UpdatePickup();
    EXPECT_EQ(progress.pickupAge, 30);
    EXPECT_EQ(pickup.y, -300 + 2 * 69);
}

TEST_F(Crate, PickupCollectableFromItsTwentiethUpdate) {
    // Released in a frame's weapon step; later frames update it before the
    // weapons run.
    SpawnPickup(300, 0);
    for (int f = 1; f <= 20; ++f) {
        SCOPED_TRACE(f);
        UpdatePickup();
        // The aim follows the falling pickup, so its age alone decides whether the shot collects
        // it. The first 19 shots leave it active and count no hit.
        ShootAt(pickup.x - 10, pickup.y - 5);
        EXPECT_EQ(pickup.active, f < 20 ? 1 : 0);
    }
    EXPECT_EQ(progress.hits, 1);
}

TEST_F(Crate, CrateShotLowReleasesAPickupThatIsLostNextFrame) {
    // The pickup takes over the crate's y of 440, and its first step of 2 pixels brings it to 442,
    // where it is lost.
    PlaceCrate(300, 440);
    ShootAt(290, 435);
    ASSERT_EQ(pickup.active, 1);
    EXPECT_EQ(pickup.y, 440);
    UpdatePickup();
    EXPECT_EQ(pickup.active, 0);
    EXPECT_EQ(ActiveAt(PuffEffect), (Spots{{300, 442}}));
    EXPECT_EQ(Starts(pickupLostSound), 1u);
    // The lost pickup adds nothing to the 5 magazines and 5 shells of a new game.
    EXPECT_EQ(progress.magazines + progress.shells, 10);
}

}  // namespace
