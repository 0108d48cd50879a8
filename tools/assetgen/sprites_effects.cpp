// Effect animations: torn and collapsing parachutes, smoke, sparks, planks, the blast.
#include <algorithm>
#include <cmath>
#include <utility>

#include "bunny.h"
#include "sprites.h"

using namespace art;

namespace {
// In the blast these run from the centre outwards, hottest inside: flash, yellow and orange in its
// first frame, then yellow, orange and fire in its second.
constexpr Rgb kFlash{255, 252, 220};
constexpr Rgb kYellow{255, 220, 70};
constexpr Rgb kOrange{250, 140, 30};
constexpr Rgb kFire{220, 70, 20};

// Without its load the canopy folds in and drifts, swinging.
Image FallingChute(int k) {
    Image img(32, 32);
    CanopyStyle s;
    // Runs from 0 at the first frame to 1 at k = 7, so the last canopy has 0.55 of its width and
    // half its height.
    float t = (float)k / 7.0f;
    s.spread = 1.0f - 0.45f * t;
    s.height = 1.0f - 0.5f * t;
    s.crumple = 5.0f * t;
    // The swing widens as the canopy folds: its limit grows from 7.2 degrees at t = 0 to 25.2 at t
    // = 1.
    s.tilt = 18.0f * std::sin((float)k * 1.1f) * (0.4f + t);
    s.drop = 6.0f * t;
    s.slack = 1.5f + 3.0f * t;
    // The canopy and the cords must get the same style, or the cords would not meet the hem.
    PaintCanopy(img, s);
    Outline(img, kInk);
    PaintCords(img, s);
    return img;
}

// Shot to tatters: the gores fly apart, flutter and shrink.
Image ShreddedChute(int k) {
    Image img(32, 32);
    const float us[6] = {-1, -0.6f, -0.2f, 0.2f, 0.6f, 1};
    float t = (float)k;
    // The seed is the same for every frame, so each strip keeps its own drift and its own bites
    // while it flies. This holds only as long as the number of random draws does not depend on k;
    // one extra draw in some frames would make the tears flicker.
    Rng rng(700);
    std::vector<std::pair<Pt, Pt>> cords;
    for (int i = 0; i < 5; ++i) {
        float dir = (float)(i - 2) * 1.1f + rng.Range(-0.3f, 0.3f);
        float spin = ((float)(i - 2) + 0.5f) * 11 * t + std::sin(t * 1.7f + (float)i) * 12;
        float scale = std::max(0.35f, 1.0f - 0.08f * t);
        Painter p(img);
        // (gx, gy) is roughly the middle of the strip. The transform brings it to the origin,
        // shrinks and spins it there, then puts it back with the drift added. Outer strips fall
        // faster: at k = 5 the middle one has dropped 6 pixels and the outermost 9.
        float gx = 16 + 14.5f * (us[i] + us[i + 1]) / 2 * 0.7f, gy = 8;
        p.xf = Xform::Translate(-gx, -gy)
                   .Then(Xform::Scale(scale, scale))
                   .Then(Xform::Rotate(spin))
                   .Then(Xform::Translate(gx + dir * t * 0.9f, gy + t * 1.2f + std::fabs((float)i - 2.0f) * t * 0.3f));
        std::vector<Pt> g = CanopyGore(16, 14, 14.5f, 12, us[i], us[i + 1], 3);
        // Ragged, bitten edges.
        for (auto& q : g) {
            q.x += rng.Range(-1.2f, 1.2f);
            q.y += rng.Range(-1.2f, 1.2f);
        }
        p.Poly(g, i % 2 ? kCloth : kRed);
        // A torn cord hangs from each strip, thin, over the ring.
        float cx = 16 + 14.5f * us[i];
        // The cord ends are turned into picture pixels now, while this strip's transform is at
        // hand, and drawn only after Outline has run.
        cords.push_back(
            {p.xf.Apply({cx, 13}), p.xf.Apply({cx + (float)(i - 2) * 0.8f, 18 + rng.Range(0, 4) - t * 0.3f})});
    }
    Outline(img, kInk);
    Painter flat(img);
    for (auto& c : cords) flat.Line(c.first.x, c.first.y, c.second.x, c.second.y, kCord);
    return img;
}

// A fixed seed again: the lobes keep their places while the cloud grows from radius 7 to 15, rises
// and turns greyer.
Image Puff(int k) {
    Image img(32, 32);
    Painter p(img);
    Rng rng(900);
    float r = 7.0f + 2.0f * (float)k;
    PaintCloud(p, rng, 16, 17 - (float)k * 0.6f, r, 7, MixRgb(Rgb{250, 250, 252}, Rgb{190, 190, 200}, (float)k / 5.0f),
               0.3f);
    if (k < 3) Outline(img, Rgb{110, 110, 124});
    const float thin[5] = {0, 0, 0.15f, 0.38f, 0.62f};
    // The holes are cut after the ring is drawn, so they break up the ring as well.
    ThinOut(img, thin[k], k);
    return img;
}

// Corners of a star, 2 * points of them, alternating between rOut and rIn and starting with an
// outer tip at angle turn, in radians. With 6 points the corners lie 30 degrees apart.
std::vector<Pt> Star(float cx, float cy, int points, float rOut, float rIn, float turn) {
    std::vector<Pt> s;
    for (int i = 0; i < points * 2; ++i) {
        float a = turn + (float)i * kPi / (float)points, r = (i % 2) ? rIn : rOut;
        s.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    return s;
}

// Flash, larger flash with sparks, smoke with sparks, then bare smoke. The last frame has no ring
// and loses half its pixels, so it fades out.
Image BulletImpact(int k) {
    Image img(32, 32);
    Painter p(img);
    Rng rng((uint64_t)(1100 + k));
    switch (k) {
        case 0:
            p.Poly(Star(16, 16, 6, 9, 3, 0.2f), kYellow);
            p.Ellipse(16, 16, 3, 3, kFlash, 0);
            break;
        case 1:
            p.Poly(Star(16, 16, 7, 11, 3.5f, 0.6f), kOrange);
            p.Poly(Star(16, 16, 5, 6, 2.5f, 0.1f), kYellow);
            for (int i = 0; i < 6; ++i) {
                float a = rng.Range(0, 2 * kPi);
                p.Dot(16 + std::cos(a) * 12, 16 + std::sin(a) * 12, kYellow);
            }
            break;
        case 2:
            PaintCloud(p, rng, 16, 15, 4.5f, 4, Rgb{190, 186, 180}, 0.3f);
            for (int i = 0; i < 5; ++i) {
                float a = rng.Range(0, 2 * kPi);
                p.Dot(16 + std::cos(a) * 13, 16 + std::sin(a) * 13 + 1, kOrange);
            }
            break;
        default:
            PaintCloud(p, rng, 16, 13, 5.5f, 4, Rgb{200, 198, 196}, 0.2f);
            break;
    }
    if (k < 3) Outline(img, kInk);
    if (k == 3) ThinOut(img, 0.5f, 1);
    return img;
}

// A plank as a rotated board with a darker edge and a nail.
void Plank(Painter& base, float x, float y, float deg, float len) {
    // Only the image is taken from base, not its transform, so x and y are picture pixels.
    Painter p(base.img);
    p.xf = Xform::Rotate(deg).Then(Xform::Translate(x, y));
    // The lighter face is inset by 0.5 at the top and ends but by 1.0 at the bottom, which leaves
    // a thicker dark edge below.
    p.Rect(-len / 2, -1.8f, len / 2, 1.8f, kWoodDark);
    p.Rect(-len / 2 + 0.5f, -1.3f, len / 2 - 0.5f, 0.8f, kWood);
    p.Dot(-len / 2 + 1.5f, 0, Rgb{70, 60, 56});
}

Image CrateBurst(int k) {
    Image img(32, 32);
    Painter p(img);
    Rng rng(1300);
    if (k == 0) {
        // The crate splits: boards spring from their frame in a burst of dust.
        PaintCloud(p, rng, 16, 20, 10, 6, Rgb{214, 196, 160}, 0.25f);
        // Four long boards fan out from -13.5 to 13.5 degrees, painted over the dust.
        for (int i = 0; i < 4; ++i)
            Plank(p, 16 + ((float)i - 1.5f) * 1.5f, 12 + 5.5f * (float)i, ((float)i - 1.5f) * 9, 22);
        Outline(img, kInk);
        return img;
    }
    float t = (float)k;
    // Planks fly out in a fan centred straight up, at speeds of 3.2, 4.1 or 5.0, and gravity bends
    // their paths. Plank 2 is at y = 15.9, 13.2 and 11.9 in frames 1 to 3. Odd and even planks
    // spin opposite ways.
    for (int i = 0; i < 6; ++i) {
        float a = -kPi / 2 + ((float)i - 2.5f) * 0.55f;
        float sp = 3.2f + (float)(i % 3) * 0.9f;
        float x = 16 + std::cos(a) * sp * t, y = 20 + std::sin(a) * sp * t + 0.7f * t * t;
        Plank(p, x, y, (float)(i * 50) + t * (i % 2 ? 55 : -45), std::max(8.0f, 16 - 2.5f * t));
    }
    // The seed does not change with k and nothing else draws from rng in these frames, so each
    // splinter keeps its direction and moves out in step with t.
    for (int i = 0; i < 8; ++i) {  // splinters
        float a = rng.Range(0, 2 * kPi), d = rng.Range(4, 7) * t;
        p.Dot(16 + std::cos(a) * d, 18 + std::sin(a) * d * 0.8f, kWoodDark);
    }
    if (k == 1) ThinOut(img, 0, 0);
    Outline(img, kInk);
    return img;
}

// The shotgun's blast: a white-hot flash, a fireball, then smoke spreading and thinning.
Image ShotgunBlast(int k) {
    Image img(126, 126);
    Painter p(img);
    Rng rng((uint64_t)(1500 + k));
    const float c = 63;
    switch (k) {
        case 0:
            p.Poly(Star(c, c, 12, 56, 24, 0.1f), kOrange);
            p.Poly(Star(c, c, 12, 44, 20, 0.35f), kYellow);
            p.Ellipse(c, c, 20, 20, kFlash, 0.1f);
            break;
        case 1:
            PaintCloud(p, rng, c, c, 44, 14, kFire, 0.35f);
            PaintCloud(p, rng, c, c - 3, 32, 10, kOrange, 0.3f);
            PaintCloud(p, rng, c, c - 5, 18, 6, kYellow, 0.25f);
            break;
        case 2:
            PaintCloud(p, rng, c, c, 50, 16, Rgb{96, 84, 80}, 0.35f);
            PaintCloud(p, rng, c, c - 4, 30, 8, Rgb{150, 70, 30}, 0.3f);
            for (int i = 0; i < 14; ++i) {
                float a = rng.Range(0, 2 * kPi), d = rng.Range(10, 46);
                p.Ellipse(c + std::cos(a) * d, c + std::sin(a) * d, 1.6f, 1.6f, kYellow, 0);
            }
            break;
        case 3:
            PaintCloud(p, rng, c, c - 3, 54, 16, Rgb{136, 130, 128}, 0.3f);
            for (int i = 0; i < 8; ++i) {
                float a = rng.Range(0, 2 * kPi), d = rng.Range(20, 54);
                p.Ellipse(c + std::cos(a) * d, c + std::sin(a) * d, 1.2f, 1.2f, kOrange, 0);
            }
            break;
        default:
            PaintCloud(p, rng, c, c - 6, 58, 16, Rgb{180, 178, 176}, 0.25f);
            break;
    }
    // Smoke frames 3 and 4 go without the ink ring and are thinned instead, losing 6 and then 11
    // of every 16 pixels.
    if (k < 3) Outline(img, kInk);
    const float thin[5] = {0, 0, 0, 0.35f, 0.68f};
    ThinOut(img, thin[k], k);
    return img;
}
}  // namespace

// The table holds each value from 0 to 15 once, and a pixel goes when its value is below amount *
// 16: 0.5 removes 8 in 16, and 1 removes all because 15 < 16. The phase shifts the pattern by one
// row and three columns per step, so the holes do not stay in the same places from frame to frame.
void ThinOut(Image& img, float amount, int phase) {
    if (amount <= 0) return;
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if ((float)bayer[(y + phase) & 3][(x + phase * 3) & 3] < amount * 16) img.Erase(x, y);
}

// A core of about 0.6 radius is ringed by evenly spaced blobs with some jitter. A blob's centre is
// at most 0.55 radius out and its own radius at most 0.45, so the cloud stays within radius of
// (cx, cy), and callers can fit it to their picture by that. Each blob also overlaps the core,
// leaving no gap between them.
void PaintCloud(Painter& p, Rng& rng, float cx, float cy, float radius, int blobs, Rgb col, float shade) {
    p.Ellipse(cx, cy, radius * 0.62f, radius * 0.58f, col, shade);
    for (int i = 0; i < blobs; ++i) {
        float a = 2 * kPi * (float)i / (float)blobs + rng.Range(-0.3f, 0.3f);
        float d = radius * rng.Range(0.35f, 0.55f);
        float r = radius * rng.Range(0.3f, 0.45f);
        p.Ellipse(cx + std::cos(a) * d, cy + std::sin(a) * d, r, r * 0.95f, col, shade);
    }
}

// Small pictures step by 33 and the 126 pixel blasts by 127, again with a one pixel gap. Rows are
// shared: the puffs end at x = 165 and the falling parachutes start at 298 in the same row, so
// adding frames to one group must not run into the next.
void PaintEffectSprites(Image& sheet, std::vector<SheetEntry>& entries) {
    for (int k = 0; k < 8; ++k) PlaceSprite(sheet, entries, "chutefall" + std::to_string(k), 298 + 33 * k, 298, FallingChute(k));
    for (int k = 0; k < 8; ++k) PlaceSprite(sheet, entries, "chuteshred" + std::to_string(k), 298 + 33 * k, 265, ShreddedChute(k));
    for (int k = 0; k < 5; ++k) PlaceSprite(sheet, entries, "puff" + std::to_string(k), 1 + 33 * k, 298, Puff(k));
    for (int k = 0; k < 4; ++k) PlaceSprite(sheet, entries, "impact" + std::to_string(k), 166 + 33 * k, 199, BulletImpact(k));
    for (int k = 0; k < 4; ++k) PlaceSprite(sheet, entries, "crateburst" + std::to_string(k), 1 + 33 * k, 199, CrateBurst(k));
    for (int k = 0; k < 5; ++k) PlaceSprite(sheet, entries, "blast" + std::to_string(k), 1 + 127 * k, 331, ShotgunBlast(k));
}
