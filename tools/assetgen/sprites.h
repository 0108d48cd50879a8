// Painting the sprite sheet, one group of pictures per file.
#pragma once
#include <string>
#include <vector>

#include "assets.h"

// Colours the parachutes and the crate share wherever they are drawn.
inline constexpr Rgb kRed{222, 52, 44};
inline constexpr Rgb kCloth{248, 242, 228};
inline constexpr Rgb kCord{70, 64, 72};
inline constexpr Rgb kWood{204, 148, 84};
inline constexpr Rgb kWoodDark{146, 96, 50};

// Stamps a picture at (left, top) of the sheet and records its rectangle.
void PlaceSprite(Image& sheet, std::vector<SheetEntry>& entries, const std::string& name, int left, int top,
                 const Image& img);
void PaintBunnySprites(Image& sheet, std::vector<SheetEntry>& entries);
void PaintEffectSprites(Image& sheet, std::vector<SheetEntry>& entries);
void PaintItemSprites(Image& sheet, std::vector<SheetEntry>& entries);

// A parachute canopy: `spread` 1 is fully open; `crumple` deepens the hem;
// `tilt` leans it in degrees. Lines run from the hem to the anchors at (10, 31) and (22, 31).
struct CanopyStyle {
    float spread = 1, height = 1, crumple = 0, tilt = 0, drop = 0, slack = 0;
    bool lines = true;
};
void PaintCanopy(Image& img, const CanopyStyle& style);
// The cords, thin, drawn after the canopy has its ring.
void PaintCords(Image& img, const CanopyStyle& style);
// One gore of a canopy as a polygon, between rim positions ua and ub (-1 to 1).
std::vector<Pt> CanopyGore(float cx, float cy, float rx, float ry, float ua, float ub, float hem);
// Removes pixels in an ordered pattern: amount 0 keeps all, 1 removes all.
void ThinOut(Image& img, float amount, int phase);
// A lumpy cloud of overlapping circles.
void PaintCloud(Painter& p, Rng& rng, float cx, float cy, float radius, int blobs, Rgb col, float shade);
