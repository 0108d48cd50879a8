// A game frame drawn on each of the processor's paths: a shotgun blast aimed
// near the right edge, whose pictures the screen cuts to 80 of their 126
// columns, must come out the same on every path, pixel for pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "in_process_game.h"
#include "input/mouse.h"
#include "platform/pixels/blit.h"
#include "platform/mouse_device.h"
#include "session/inputs.h"

namespace {

using plat::PixelPath;

// The player's hand of the script `at 2 buttons L`, `at 3 buttons -`,
// `at 3 move 303 -40`, `at 40 buttons R`, `at 41 buttons -`.
uint32_t handFrame = 0;
void ScriptedHand(plat::MouseReading* reading) {
    if (handFrame == 2) reading->buttons[0] = 0x80;
    if (handFrame == 3) {
        reading->dx = 303;
        reading->dy = -40;
    }
    if (handFrame == 40) reading->buttons[1] = 0x80;
}

struct Played {
    std::vector<std::vector<uint16_t>> frames;  // the back buffer after each frame
    std::vector<int32_t> blastLeft;             // each frame's blast picture's left edge, or -1
};

class BlitPathsInPlay : public InProcessGame {
protected:
    static constexpr uint32_t kFrames = 100;

    // The script played from the start the fixture gives, on the path `path`.
    Played Play(PixelPath path) {
        SetUp();
        crosshairX = 320;
        crosshairY = 240;
        EXPECT_TRUE(plat::SetPixelPath(path));
        session::SetHand(ScriptedHand);
        Played played;
        for (handFrame = 1; handFrame <= kFrames; ++handFrame) {
            session::OverrideVirtualTick(1000 + (handFrame - 1) * 16);
            switch (progress.state) {
                case Title: RunTitleFrame(); break;
                case Playing: RunPlayingFrame(); break;
                default: RunGameOverFrame(); break;
            }
            uint16_t* pixels = nullptr;
            int32_t pitch = 0;
            EXPECT_TRUE(LockBackBuffer(&pixels, &pitch));
            played.frames.emplace_back(pixels, pixels + 640 * 480);
            UnlockBackBuffer();
            int32_t left = -1;
            for (int32_t i = 0; i < ShotgunBlastEffect.slotCount; ++i)
                if (ShotgunBlastEffect.records[i].active) left = ShotgunBlastEffect.records[i].x;
            played.blastLeft.push_back(left);
        }
        session::SetHand(nullptr);
        return played;
    }
    void TearDown() override {
        session::SetHand(nullptr);
        plat::SetPixelPath(plat::FastestPixelPath());
    }
};

TEST_F(BlitPathsInPlay, ABlastAtTheRightEdgeIsTheSameOnEveryPath) {
    const Played plain = Play(PixelPath::kPlain);
    // The blast is on screen, 80 of its columns visible, in frame 94.
    ASSERT_EQ(plain.blastLeft[93], 640 - 80);
    for (PixelPath path : {PixelPath::kSse2, PixelPath::kAvx2, PixelPath::kAvx512}) {
        if (!plat::HasPixelPath(path)) continue;
        const Played other = Play(path);
        for (uint32_t f = 0; f < kFrames; ++f) {
            ASSERT_EQ(other.blastLeft[f], plain.blastLeft[f]) << "frame " << f + 1;
            int differ = 0;
            for (size_t i = 0; i < plain.frames[f].size(); ++i) differ += other.frames[f][i] != plain.frames[f][i];
            EXPECT_EQ(differ, 0) << "pixels differ in frame " << f + 1 << " between the plain and the "
                                 << (path == PixelPath::kAvx512 ? "AVX-512"
                                     : path == PixelPath::kAvx2 ? "AVX2"
                                                                : "SSE2")
                                 << " path";
        }
    }
}

}  // namespace
