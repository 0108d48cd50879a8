// Single pictures: parachute, crate, crosshair, the three ammunition icons.
#include <cmath>

#include "bunny.h"
#include "sprites.h"

using namespace art;

namespace {
constexpr Rgb kSteel{96, 108, 126};
constexpr Rgb kBrass{236, 190, 72};
constexpr Rgb kCopper{204, 118, 62};

Image Parachute() {
    Image img(32, 32);
    CanopyStyle style;
    PaintCanopy(img, style);
    Outline(img, kInk);
    PaintCords(img, style);
    return img;
}

Image Crate() {
    Image img(32, 32);
    Painter p(img);
    p.Rect(4, 10, 28, 31, kWoodDark);
    for (int i = 0; i < 3; ++i)
        p.Rect(6, 12 + 6.4f * (float)i, 26, 17 + 6.4f * (float)i, MixRgb(kWood, kWoodDark, 0.12f * (float)i));
    p.Capsule(7, 28, 25, 13, 1.4f, kWood, 0.1f);
    p.Rect(4, 10, 6, 31, kWoodDark);
    p.Rect(26, 10, 28, 31, kWoodDark);
    for (float y : {12.f, 28.f})
        for (float x : {5.f, 27.f}) p.Dot(x, y, Rgb{60, 50, 44});
    // A stencilled cross: it holds supplies.
    p.Rect(14, 15, 18, 26, Rgb{236, 232, 220});
    p.Rect(10.5f, 18.5f, 21.5f, 22.5f, Rgb{236, 232, 220});
    p.Rect(15, 16, 17, 25, Rgb{200, 40, 36});
    p.Rect(11.5f, 19.5f, 20.5f, 21.5f, Rgb{200, 40, 36});
    Outline(img, kInk);
    // Ropes up to the parachute's cords, drawn thin over the ring.
    p.Line(10, 0, 4, 8, kCord);
    p.Line(22, 0, 28, 8, kCord);
    return img;
}

// White ring and ticks around a red dot, all inked, so it reads on sky, grass and blood.
Image Crosshair() {
    Image img(32, 32);
    Painter p(img);
    const Rgb white{250, 250, 250};
    for (int a = 0; a < 360; a += 2) {
        float t = (float)a * kPi / 180;
        p.Dot(16 + 8.5f * std::cos(t), 16 + 8.5f * std::sin(t), white);
    }
    p.Rect(15, 2, 17, 9, white);
    p.Rect(15, 23, 17, 30, white);
    p.Rect(2, 15, 9, 17, white);
    p.Rect(23, 15, 30, 17, white);
    p.Rect(15, 15, 17, 17, Rgb{255, 40, 40});
    Outline(img, Rgb{20, 10, 10});
    return img;
}

Image Magazine() {
    Image img(32, 32);
    Painter p(img);
    // A curved box magazine with a round showing at its lips.
    p.Capsule(16, 8, 16, 9, 3.0f, kBrass, 0.3f);
    p.Poly({{10, 8}, {22, 8}, {24, 28}, {14, 29}}, kSteel);
    p.Poly({{11, 9}, {13, 9}, {16, 28}, {14.5f, 28}}, ScaleRgb(kSteel, 1.35f));
    for (int i = 0; i < 3; ++i)
        p.Line(12.5f + (float)i * 0.4f, (float)(13 + 5 * i), 22 + (float)i * 0.6f, (float)(13 + 5 * i),
               ScaleRgb(kSteel, 0.7f));
    p.Rect(13, 28, 25, 30, ScaleRgb(kSteel, 0.8f));
    p.Capsule(13, 5, 19, 5, 1.3f, kCopper, 0.3f);
    Outline(img, kInk);
    return img;
}

Image Bullet() {
    Image img(32, 32);
    Painter p(img);
    // One cartridge on the left: the count is printed over the right half.
    p.Ellipse(11, 8, 3.2f, 5.5f, kCopper, 0.35f);
    // The case covers the lower part of the copper ellipse, leaving its tip showing from y 2.5 to
    // 9.
    p.Rect(7.8f, 9, 14.2f, 27, kBrass);
    p.Rect(8.5f, 10, 10, 26, ScaleRgb(kBrass, 1.15f));
    p.Rect(7, 26, 15, 29, ScaleRgb(kBrass, 0.8f));
    p.Rect(7.8f, 23, 14.2f, 24, ScaleRgb(kBrass, 0.7f));
    Outline(img, kInk);
    return img;
}

Image Shells() {
    Image img(32, 32);
    const Rgb shell{200, 36, 40};
    for (int i = 0; i < 3; ++i) {
        Painter p(img);
        p.xf = Xform::Rotate((float)(-14 + 14 * i)).Then(Xform::Translate((float)(7 + 9 * i), 16 + (i == 1 ? -1 : 1)));
        p.Rect(-2.6f, -10, 2.6f, 6, shell);
        p.Rect(-1.8f, -9, -0.6f, 5, ScaleRgb(shell, 1.35f));
        p.Rect(1.2f, -9, 2.0f, 5, ScaleRgb(shell, 0.75f));
        p.Rect(-2.8f, 6, 2.8f, 11, kBrass);
        p.Rect(-1.8f, 6.5f, -0.6f, 10, ScaleRgb(kBrass, 1.15f));
        p.Rect(-2.8f, 10, 2.8f, 11.5f, ScaleRgb(kBrass, 0.75f));
        Outline(img, kInk);
    }
    return img;
}

Image HitMarker() {
    Image img(32, 32);
    Painter p(img);
    for (int i = 0; i < 4; ++i) {
        float a = (float)(45 + 90 * i) * kPi / 180, c = std::cos(a), s = std::sin(a);
        p.Capsule(16 + c * 5, 16 + s * 5, 16 + c * 11, 16 + s * 11, 1.4f, Rgb{255, 255, 255}, 0);
        p.Line(16 + c * 6, 16 + s * 6, 16 + c * 10, 16 + s * 10, Rgb{255, 40, 40});
    }
    Outline(img, kInk);
    return img;
}
}  // namespace

std::vector<Pt> CanopyGore(float cx, float cy, float rx, float ry, float ua, float ub, float hem) {
    std::vector<Pt> pts;
    const int n = 8;
    for (int i = 0; i <= n; ++i) {  // up the left meridian
        float phi = kPi / 2 * (float)i / n;
        pts.push_back({cx + rx * ua * std::cos(phi), cy - ry * std::sin(phi)});
    }
    for (int i = n; i >= 0; --i) {  // down the right one
        float phi = kPi / 2 * (float)i / n;
        pts.push_back({cx + rx * ub * std::cos(phi), cy - ry * std::sin(phi)});
    }
    for (int i = 1; i < n; ++i) {  // the hem bows up between two cords
        float t = (float)i / n, u = ub + (ua - ub) * t;
        pts.push_back({cx + rx * u, cy - hem * std::sin(kPi * t)});
    }
    return pts;
}

namespace {
const float kCordU[6] = {-1, -0.6f, -0.2f, 0.2f, 0.6f, 1};
// Shared by PaintCanopy and PaintCords, so that cords stay on the rim when the canopy tilts about
// the middle of its hem.
Xform CanopyXform(const CanopyStyle& s) { return Xform::RotateAbout(s.tilt, 16, 14 + s.drop); }
}  // namespace

void PaintCanopy(Image& img, const CanopyStyle& s) {
    float cx = 16, cy = 14 + s.drop, rx = 14.5f * s.spread, ry = 12 * s.height;
    Painter p(img);
    p.xf = CanopyXform(s);
    for (int i = 0; i < 5; ++i) {
        float shade = 1.08f - 0.05f * (float)i;
        p.Poly(CanopyGore(cx, cy, rx, ry, kCordU[i], kCordU[i + 1], 2.0f + s.crumple),
               ScaleRgb(i % 2 ? kCloth : kRed, shade));
    }
}

// Needs the same style that PaintCanopy got, since cx, cy and rx are worked out again here.
void PaintCords(Image& img, const CanopyStyle& s) {
    if (!s.lines) return;
    float cx = 16, cy = 14 + s.drop, rx = 14.5f * s.spread;
    Xform xf = CanopyXform(s);
    Painter flat(img);
    for (int i = 0; i < 6; ++i) {
        // Only the rim end is tilted; the lower ends stay at x 10 and 22, y 31, which are the
        // columns where the crate's ropes start.
        Pt rim = xf.Apply({cx + rx * kCordU[i], cy + 0.5f});
        float ax = i < 3 ? 10 : 22;
        // Slack cords bow sideways.
        Pt mid{(rim.x + ax) / 2 + s.slack * (i < 3 ? -1 : 1), (rim.y + 31) / 2};
        flat.Line(rim.x, rim.y, mid.x, mid.y, kCord);
        flat.Line(mid.x, mid.y, ax, 31, kCord);
    }
}

void PaintItemSprites(Image& sheet, std::vector<SheetEntry>& entries) {
    PlaceSprite(sheet, entries, "parachute", 1, 232, Parachute());
    PlaceSprite(sheet, entries, "crate", 34, 232, Crate());
    PlaceSprite(sheet, entries, "crosshair", 67, 232, Crosshair());
    PlaceSprite(sheet, entries, "magazine", 100, 232, Magazine());
    PlaceSprite(sheet, entries, "bullet", 133, 232, Bullet());
    PlaceSprite(sheet, entries, "shells", 166, 232, Shells());
    PlaceSprite(sheet, entries, "hitmarker", 199, 232, HitMarker());
}
