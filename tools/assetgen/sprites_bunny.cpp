// Bunny animations: hanging, free fall, landing taunt, the two deaths, the splat.
#include <cmath>

#include "assets.h"
#include "bunny.h"
#include "sprites.h"

using namespace art;

namespace {

// Hanging under the harness: a pendulum about the strap anchors, legs lagging behind.
Image Hanging(int k) {
    Image img(32, 32);
    float phase = 2 * kPi * (float)k / 8;
    float swing = 11.0f * std::sin(phase);
    Painter p(img);
    // The body is placed first and then turned about (16, 0), midway between the strap anchors at
    // x = 9 and x = 23, so it swings like a weight on a line instead of spinning on the spot.
    // Eight frames make one full cycle: swing is 0 at k = 0, 11 degrees at k = 2, 0 at k = 4 and
    // -11 at k = 6, so the loop closes without a jump.
    p.xf = Xform::Translate(16, 20.5f).Then(Xform::RotateAbout(swing, 16, 0));
    BunnyPose s;
    s.handL = {-8.8f, -13.2f};
    s.handR = {8.8f, -13.2f};
    s.armsFront = true;
    // The 0.9 radian delay keeps the feet moving when the body is level: at k = 0 the swing is 0
    // but lag is still about 1.6.
    float lag = -2.0f * std::sin(phase - 0.9f);
    float kick = 1.2f * std::sin(phase * 2);
    s.footL = {-2.6f + lag, 9.0f + kick * 0.5f};
    s.footR = {2.6f + lag, 9.0f - kick * 0.5f};
    // Both ears turn against the swing by the same amount. At k = 2 they stand at -34.6 and 21.4
    // degrees instead of -28 and 28.
    s.earL = -28 - swing * 0.6f;
    s.earR = 28 - swing * 0.6f;
    s.earLen = 6;
    s.mouth = Mouth::Smile;
    PaintBunny(p, s);
    Outline(img, kInk);
    // Straps run from the fixed anchors at the top to the paws.
    Pt hl = p.xf.Apply({s.handL.x, s.handL.y - 1}), hr = p.xf.Apply({s.handR.x, s.handR.y - 1});
    // This painter keeps no transform, so it works in picture pixels; that is why the paw
    // positions went through p.xf.Apply first. The straps come after Outline so that they stay
    // thin lines without a ring of their own.
    Painter flat(img);
    flat.Line(9, 0, hl.x, hl.y, kStrap);
    flat.Line(23, 0, hr.x, hr.y, kStrap);
    return img;
}

// Free fall: flailing arms and legs, ears blown upwards, screaming.
Image Falling(int k) {
    Image img(32, 32);
    Painter p(img);
    // Every table here has four entries, so k must be 0 to 3, as the loop in PaintBunnySprites
    // gives it. Rotating before translating turns the bunny about its own origin, which stays at
    // (16, 19) in each frame.
    float wob[4] = {-9, 4, 10, -3};
    p.xf = Xform::Rotate(wob[k]).Then(Xform::Translate(16, 19));
    BunnyPose s;
    Pt hl[4] = {{-9, -8}, {-8, -1}, {-9, -11}, {-7, 2}};
    Pt hr[4] = {{8, 0}, {9, -10}, {7, 2}, {9, -7}};
    Pt fl[4] = {{-6, 7}, {-3, 10}, {-6, 5}, {-2, 10}};
    Pt fr[4] = {{3, 10}, {6, 6}, {2, 10}, {7, 6}};
    s.handL = hl[k];
    s.handR = hr[k];
    s.footL = fl[k];
    s.footR = fr[k];
    // The ears flap by parity: -8 and 14 degrees on even frames, 2 and 4 on odd ones, so they
    // spread and close in turn.
    s.earL = (float)(-8 + 10 * (k % 2));
    s.earR = (float)(14 - 10 * (k % 2));
    s.earLen = 6.5f;
    s.eyes = Eyes::Wide;
    s.mouth = Mouth::Open;
    PaintBunny(p, s);
    Outline(img, kInk);
    return img;
}

// Touch-down, a squash, then the taunt: thumb on the nose and tongue out.
Image Landing(int k) {
    Image img(32, 32);
    Painter p(img);
    float sx[8] = {0.95f, 1.18f, 0.96f, 1.0f, 1.0f, 1.0f, 0.97f, 1.03f};
    float sy[8] = {1.06f, 0.8f, 1.05f, 1.0f, 1.0f, 1.0f, 1.03f, 0.97f};
    // Only frame 6 leaves the ground. The transform maps local y = 10 to picture y = 30 whatever
    // the scale, so in frame 1 a point at y = -10 drops from 10 to 14 while the ground line stays
    // put. The -3 is added after scaling and so is a true three pixels.
    float lift[8] = {0, 0, 0, 0, 0, 0, -3, 0};
    // Feet stand on the bottom row; squash about that line.
    p.xf = Xform::Translate(0, -10).Then(Xform::Scale(sx[k], sy[k])).Then(Xform::Translate(16, 30 + lift[k]));
    BunnyPose s;
    s.footL = {-3, 9};
    s.footR = {3, 9};
    switch (k) {
        case 0:
            s.handL = {-6.5f, -11};
            s.handR = {6.5f, -11};
            s.eyes = Eyes::Wide;
            s.mouth = Mouth::Open;
            s.footL = {-2.5f, 9.5f};
            s.footR = {2.5f, 9.5f};
            break;
        case 1:
            s.handL = {-8, -3};
            s.handR = {8, -3};
            s.eyes = Eyes::Closed;
            s.mouth = Mouth::None;
            s.earL = -40;
            s.earR = 40;
            break;
        case 2:
            s.handL = {-7, -5};
            s.handR = {7, -5};
            s.mouth = Mouth::Smile;
            break;
        case 3:
            s.handL = {-5.5f, 1};
            s.handR = {5.5f, 1};
            s.mouth = Mouth::Grin;
            s.eyes = Eyes::Angry;
            break;
        case 4:
        case 5:
            s.handL = {-1, -6.5f};  // thumb to the nose
            s.handR = {k == 4 ? 5.f : 7.f, k == 4 ? -9.f : -7.f};
            s.mouth = Mouth::Tongue;
            s.eyes = Eyes::Closed;
            s.earL = k == 4 ? -20 : -6;
            s.earR = k == 4 ? 8 : 22;
            break;
        // The hop: the feet are tucked up and apart to go with this frame's lift.
        case 6:
            s.handL = {-8, -10};
            s.handR = {8, -10};
            s.footL = {-4, 8};
            s.footR = {4, 8};
            s.mouth = Mouth::Grin;
            s.eyes = Eyes::Closed;
            break;
        default:
            s.handL = {-6, -12};  // paws waggling beside the ears
            s.handR = {6, -12};
            s.mouth = Mouth::Tongue;
            s.eyes = Eyes::Closed;
            break;
    }
    PaintBunny(p, s);
    Outline(img, kInk);
    return img;
}

// Scatters n round drops about (cx, cy), between 0.3 and 1 times spread from the centre, so none
// sits right on it. Each drop takes three numbers from rng, in the order angle, distance, size;
// changing that order or n alters whatever the caller draws from rng afterwards. Drops 0, 3, 6 and
// so on are the dark ones.
void Drops(Painter& p, Rng& rng, int n, float cx, float cy, float spread, float size) {
    for (int i = 0; i < n; ++i) {
        float a = rng.Range(0, 2 * kPi), d = rng.Range(0.3f, 1.0f) * spread;
        float r = rng.Range(0.6f, 1.0f) * size;
        p.Ellipse(cx + std::cos(a) * d, cy + std::sin(a) * d, r, r, i % 3 ? kBlood : kBloodDark, 0.2f);
    }
}

// Machine gun: a jolt, a spurt of blood, then a limp tumble.
Image GunDeath(int k) {
    Image img(32, 32);
    Painter p(img);
    float rot[8] = {8, 22, 48, 80, 115, 150, 185, 220};
    float drop[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    // The first shift makes local (0, -2) the pivot of the tumble, and that point lands on (16, 15
    // + drop). The angles run from 8 to 220 degrees, so the body ends up past head-down while
    // sinking three pixels.
    p.xf = Xform::Translate(0, 2).Then(Xform::Rotate(rot[k])).Then(Xform::Translate(16, 15 + drop[k]));
    BunnyPose s;
    s.eyes = k == 0 ? Eyes::Wide : Eyes::Dead;
    s.mouth = k == 0 ? Mouth::Open : Mouth::Tongue;
    s.wound = true;
    s.handL = k == 0 ? Pt{-8, -7} : Pt{-6, 5};
    s.handR = k == 0 ? Pt{8, -7} : Pt{6.5f, 4};
    s.footL = {-3, 9.5f};
    s.footR = {3.5f, 9};
    s.earL = k == 0 ? -10 : -40;
    s.earR = k == 0 ? 10 : 35;
    PaintBunny(p, s);
    // Blood: a spurt first, then drops trailing above the tumbling body.
    Painter flat(img);
    // The seed depends on the frame: the drops differ from frame to frame but come out the same
    // each time the sheet is painted.
    Rng rng((uint64_t)(100 + k));
    if (k < 3) {
        // The jet grows up and to the right, by 0.6 pixels of height for each one of width. At k =
        // 2 len is 10, so it runs from (17, 16) to (27, 10), with seven drops scattered about (29,
        // 8) beyond its tip.
        float len = 4.0f + 3.0f * (float)k;
        flat.Capsule(17, 16, 17 + len, 16 - len * 0.6f, 0.7f + 0.2f * (float)k, kBlood, 0.2f);
        Drops(flat, rng, 3 + k * 2, 19 + len, 14 - len * 0.6f, (float)(3 + k), 1.2f);
    } else {
        Drops(flat, rng, 4, 16, 6 - (float)(k - 3) * 0.5f, 5, 1.1f);
        flat.Ellipse((float)(14 + (k % 2)), 3.5f, 1.0f, 1.6f, kBlood, 0.2f);
    }
    Outline(img, kInk);
    return img;
}

// Shotgun: the bunny bursts apart; head, ears and feet fly away in a cloud of blood.
Image GunKill(int k) {
    Image img(32, 32);
    float t = (float)k;
    Rng rng((uint64_t)(300 + k));
    Painter flat(img);
    if (k == 0) {
        Painter p(img);
        p.xf = Xform::Translate(16, 17);
        BunnyPose s;
        s.eyes = Eyes::Wide;
        s.mouth = Mouth::Open;
        s.handL = {-9, -6};
        s.handR = {9, -6};
        PaintBunny(p, s);
        // A burst of blood over the chest.
        std::vector<Pt> star;
        // Sixteen corners 22.5 degrees apart, alternating between radius 8 and 3, give a star with
        // eight tips.
        for (int i = 0; i < 16; ++i) {
            float a = (float)i * kPi / 8, r = (i % 2) ? 3.0f : 8.0f;
            star.push_back({16 + std::cos(a) * r, 18 + std::sin(a) * r});
        }
        flat.Poly(star, kBlood);
        flat.Ellipse(16, 18, 2.5f, 2.5f, kBloodLight, 0);
        Outline(img, kInk);
        return img;
    }
    // A ragged splash of blood, shrinking as it spreads into drops.
    float cloud = 10 - t * 1.7f;
    // The radius falls from 8.3 at k = 1 to 3.2 at k = 4; at k = 5 it would be 1.5, so from there
    // on only the loose drops remain. Even corners get a random reach and odd ones a fixed 0.55,
    // which keeps the outline spiky yet uneven.
    if (cloud > 2) {
        std::vector<Pt> splash;
        for (int i = 0; i < 18; ++i) {
            float a = (float)i * kPi / 9, r = cloud * ((i % 2) ? 0.55f : rng.Range(0.8f, 1.15f));
            splash.push_back({16 + std::cos(a) * r, 17 + t + std::sin(a) * r * 0.9f});
        }
        flat.Poly(splash, kBlood);
        flat.Ellipse(16, 17 + t, cloud * 0.4f, cloud * 0.35f, kBloodDark, 0.1f);
    }
    Drops(flat, rng, 12, 16, 17 + t * 0.8f, 4 + t * 1.8f, 1.5f - t * 0.08f);
    // Position of a piece thrown from (16, 17) at speed (vx, vy), with gravity as the square term.
    // The 1.2 head start means the pieces are already apart at k = 1. The head, thrown at (-1.3,
    // -2), is at about (13.1, 13.8) then, peaks near y = 13 at k = 3 and is back down at y = 17.4
    // by k = 7.
    auto fly = [&](float vx, float vy) {
        float u = t + 1.2f;
        return Pt{16 + vx * u, 17 + vy * u + 0.25f * u * u};
    };
    // Head with dead eyes.
    {
        Pt h = fly(-1.3f, -2.0f);
        Painter p(img);
        // Each piece has its own painter on the same picture because each needs its own transform:
        // spin about its own centre, then move to where fly puts it. Pieces painted later cover
        // earlier ones.
        p.xf = Xform::Rotate(-25 * t).Then(Xform::Translate(h.x, h.y));
        p.Ellipse(0, 0, 4.2f, 3.7f, kFur, 0.3f);
        p.Line(-2.5f, -1.5f, -1, 0, kEye);
        p.Line(-2.5f, 0, -1, -1.5f, kEye);
        p.Line(1, -1.5f, 2.5f, 0, kEye);
        p.Line(1, 0, 2.5f, -1.5f, kEye);
        p.Ellipse(0, 3, 2, 1, kBlood, 0);
    }
    // An ear, a foot, a paw and a chunk of the body.
    {
        Pt e = fly(1.6f, -2.2f);
        Painter p(img);
        p.xf = Xform::Rotate(40 * t).Then(Xform::Translate(e.x, e.y));
        p.Ellipse(0, 0, 1.6f, 3.6f, kFur, 0.2f);
        p.Ellipse(0, 0.3f, 0.7f, 2.4f, kPink, 0);
    }
    {
        Pt f = fly(1.8f, 0.4f);
        Painter p(img);
        p.xf = Xform::Rotate(30 * t).Then(Xform::Translate(f.x, f.y));
        p.Ellipse(0, 0, 2.6f, 1.6f, kFur, 0.2f);
    }
    {
        Pt f = fly(-1.9f, 0.6f);
        Painter p(img);
        p.xf = Xform::Rotate(-35 * t).Then(Xform::Translate(f.x, f.y));
        p.Ellipse(0, 0, 1.6f, 1.6f, kFur, 0.2f);
        p.Dot(1, 0, kBlood);
    }
    {
        Pt b = fly(0.2f, 0.9f);
        Painter p(img);
        p.xf = Xform::Rotate(15 * t).Then(Xform::Translate(b.x, b.y));
        p.Ellipse(0, 0, 3.6f, 3.0f, kFur, 0.3f);
        p.Ellipse(0, -1.5f, 2.8f, 1.5f, kBlood, 0.2f);
    }
    Outline(img, kInk);
    return img;
}

// Hitting the ground: a flattened bunny, a splash that rises and falls, a spreading pool.
Image Splat(int k) {
    Image img(32, 32);
    Painter flat(img);
    Rng rng((uint64_t)(500 + k));
    // The pool spreads out from under the body, lumpy at its edge.
    float pool = std::min(15.0f, 6.0f + 1.6f * (float)k);
    // The pool widens by 1.6 a frame and stops at 15 from k = 6, which keeps it between x = 1 and
    // x = 31 of the 32 pixel picture. It is painted before the body so that the bunny lies on top
    // of it.
    flat.Ellipse(16, 29.3f, pool, 2.0f + 0.12f * (float)k, kBloodDark, 0.1f);
    flat.Ellipse(16, 29.0f, pool - 1.5f, 1.5f + 0.1f * (float)k, kBlood, 0.1f);
    // Lumps go left and right in turn at 0.55, 0.67, 0.79 and 0.91 of the pool's half-width, so
    // they follow its edge as it grows. The whole-number i / 2 raises the second pair by 0.6.
    // Frame 0 has none.
    for (int i = 0; i < 4 && k > 0; ++i) {
        float side = i % 2 ? 1.0f : -1.0f, d = pool * (0.55f + 0.12f * (float)i);
        flat.Ellipse(16 + side * d, 29.5f - (float)(i / 2) * 0.6f, 1.6f + 0.15f * (float)k, 1.1f, kBlood, 0.1f);
    }
    Painter p(img);
    float squash[8] = {0.6f, 0.35f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f};
    float widen[8] = {1.25f, 1.5f, 1.55f, 1.55f, 1.55f, 1.55f, 1.55f, 1.55f};
    // Local y = 9, the height of the feet, is held at 30 while the body flattens towards it. From
    // frame 2 the scale no longer changes, so only the blood moves.
    p.xf = Xform::Translate(0, -9).Then(Xform::Scale(widen[k], squash[k])).Then(Xform::Translate(16, 30));
    BunnyPose s;
    s.eyes = Eyes::Dead;
    s.mouth = Mouth::Tongue;
    s.handL = {-8, 4};
    s.handR = {8, 4};
    s.footL = {-5, 9};
    s.footR = {5, 9};
    s.earL = -70;
    s.earR = 70;
    PaintBunny(p, s);
    // Splash drops: thrown up and out, then falling back.
    if (k <= 5) {
        for (int i = 0; i < 11; ++i) {
            // Each drop has its own lane by i, the middle one thrown highest. Without the jitter,
            // drop 5 rises from y = 24.4 at k = 0 to about 17.4 at k = 4, then starts to sink.
            float vx = (float)(i - 5) * 1.05f + rng.Range(-0.4f, 0.4f);
            float vy = -4.6f + std::fabs((float)i - 5.0f) * 0.45f + rng.Range(-0.5f, 0.5f);
            float t = 0.6f + (float)k * 0.9f;
            float x = 16 + vx * t, y = 27 + vy * t + 0.55f * t * t;
            // Drops that have fallen back into the pool are left out. The test comes after both
            // random draws, so skipping one drop does not change the paths of those after it.
            if (y > 29) continue;
            float r = i % 3 ? 1.1f : 1.6f;
            flat.Ellipse(x, y, r, r * 1.2f, i % 2 ? kBlood : kBloodLight, 0.2f);
            if (k < 2) flat.Capsule(16, 27, x, y, 0.8f, kBlood, 0);  // streaks still joined to the splash
        }
    }
    Outline(img, kInk);
    return img;
}
}  // namespace

// Pictures are 32 pixels square on a pitch of 33, which leaves a one pixel gap between neighbours.
// The positions are fixed by hand and share the sheet with PaintEffectSprites, whose torn
// parachutes use the same row, top 265, as the splats here. Each loop's count must match the
// length of the per-frame tables in the function it calls.
void PaintBunnySprites(Image& sheet, std::vector<SheetEntry>& entries) {
    for (int k = 0; k < 8; ++k) {
        // The eight hanging frames are split over two rows: 0 to 3 start at (1, 1), 4 to 7 at
        // (133, 34).
        int left = k < 4 ? 1 + 33 * k : 133 + 33 * (k - 4);
        int top = k < 4 ? 1 : 34;
        PlaceSprite(sheet, entries, "hang" + std::to_string(k), left, top, Hanging(k));
    }
    for (int k = 0; k < 4; ++k) PlaceSprite(sheet, entries, "fall" + std::to_string(k), 1 + 33 * k, 67, Falling(k));
    for (int k = 0; k < 8; ++k) PlaceSprite(sheet, entries, "land" + std::to_string(k), 1 + 33 * k, 100, Landing(k));
    for (int k = 0; k < 8; ++k) PlaceSprite(sheet, entries, "gundeath" + std::to_string(k), 1 + 33 * k, 133, GunDeath(k));
    for (int k = 0; k < 8; ++k) PlaceSprite(sheet, entries, "gunkill" + std::to_string(k), 1 + 33 * k, 166, GunKill(k));
    for (int k = 0; k < 8; ++k) PlaceSprite(sheet, entries, "splat" + std::to_string(k), 1 + 33 * k, 265, Splat(k));
}
