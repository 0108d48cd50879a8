// The desktop icon: the game's hanging bunny under its parachute, painted from
// the sprite art's own shapes at the icon's size rather than enlarged pixels.
#include "icon.h"

#include <cmath>
#include <cstdio>

#include "assets.h"
#include "bunny.h"
#include "sprites.h"

using namespace art;

namespace {

// The picture is laid out on a 64-unit square; `s` pixels make one unit.
constexpr float kCanopyScale = 1.9f, kBunnyScale = 1.25f;
constexpr float kCanopyX = 32 - 16 * kCanopyScale, kCanopyY = -1.8f;
constexpr float kBunnyX = 32, kBunnyY = 49;
const float kCordU[6] = {-1, -0.6f, -0.2f, 0.2f, 0.6f, 1};

Xform Units(float s) { return Xform::Scale(s, s); }

BunnyPose HangingPose() {
    BunnyPose pose;  // the sprite sheet's hanging bunny at the middle of its swing
    pose.handL = {-8.8f, -13.2f};
    pose.handR = {8.8f, -13.2f};
    pose.armsFront = true;
    pose.footL = {-2.6f, 9.0f};
    pose.footR = {2.6f, 9.0f};
    pose.earL = -28;
    pose.earR = 28;
    pose.earLen = 6;
    pose.mouth = Mouth::Grin;
    return pose;
}

}  // namespace

Image PaintIcon(int size) {
    const float s = (float)size / 64.0f;
    Image img(size, size);
    Painter canopy(img);
    canopy.xf = Xform::Scale(kCanopyScale, kCanopyScale).Then(Xform::Translate(kCanopyX, kCanopyY)).Then(Units(s));
    for (int i = 0; i < 5; ++i)  // the gores, shaded as on the sprite sheet
        canopy.Poly(CanopyGore(16, 14, 14.5f, 12, kCordU[i], kCordU[i + 1], 2.0f),
                    ScaleRgb(i % 2 ? kCloth : kRed, 1.08f - 0.05f * (float)i));

    Painter bunny(img);
    bunny.xf = Xform::Scale(kBunnyScale, kBunnyScale).Then(Xform::Translate(kBunnyX, kBunnyY)).Then(Units(s));
    const BunnyPose pose = HangingPose();
    PaintBunny(bunny, pose);

    // The sprites' one-pixel ring, as thick at every size.
    for (int ring = 0; ring < size / 64; ++ring) Outline(img, kInk);

    // Cords from the hem to the paws, over the ring as on the sheet.
    Painter flat(img);
    flat.xf = Units(s);
    const float half = 0.3f;
    for (int i = 0; i < 6; ++i) {
        Pt rim = canopy.xf.Apply({16 + 14.5f * kCordU[i], 14.5f});
        Pt paw = bunny.xf.Apply(i < 3 ? pose.handL : pose.handR);
        Pt a{rim.x / s, rim.y / s}, b{paw.x / s, paw.y / s};
        if (size <= 64) flat.Line(a.x, a.y, b.x, b.y, kCord);
        else flat.Capsule(a.x, a.y, b.x, b.y, half, kCord, 0);
    }
    return img;
}

bool WriteIconPixels(const std::string& path) {
    const Image img = PaintIcon(kWindowIconSize);
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "// Written by assetgen --icon-pixels: the %dx%d icon, RGBA rows from the top.\n",
                 kWindowIconSize, kWindowIconSize);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            // As the PNG has it: a clear pixel is clear black.
            const bool on = img.Opaque(x, y);
            const Rgb c = on ? img.Get(x, y) : Rgb{0, 0, 0};
            std::fprintf(f, "%d,%d,%d,%d,", c.r, c.g, c.b, on ? 255 : 0);
        }
        std::fputc('\n', f);
    }
    return std::fclose(f) == 0;
}

bool WriteIcons(const std::string& dir) {
    for (int size : kIconSizes)
        if (!WritePng(dir + "/lopstrike-" + std::to_string(size) + ".png", PaintIcon(size))) return false;
    for (int size : kPageIconSizes)
        if (!WritePng(dir + "/lopstrike-" + std::to_string(size) + ".png", PaintIcon(size))) return false;
    return true;
}
