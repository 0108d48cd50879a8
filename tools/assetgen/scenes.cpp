// The title picture and the playfield background.
#include <algorithm>
#include <cmath>

#include "assets.h"
#include "bunny.h"
#include "sprites.h"

namespace {

// Two straight blends meet at b: t = 0.25 is halfway from a to b, t = 0.75 halfway from b to c.
Rgb Lerp3(Rgb a, Rgb b, Rgb c, float t) { return t < 0.5f ? MixRgb(a, b, t * 2) : MixRgb(b, c, t * 2 - 1); }

// The day sky shared by the playfield and the view through the scope.
Rgb SkyAt(float t) { return Lerp3(Rgb{38, 76, 150}, Rgb{92, 148, 212}, Rgb{198, 222, 236}, std::clamp(t, 0.0f, 1.0f)); }

// Paints every puff's shadow first and every lit top second, so no shadow falls over a
// neighbouring puff's light side. A width of 110 gives 5 + 9 = 14 puffs.
void Cloud(Image& img, Rng& rng, float cx, float cy, float w, float h) {
    Painter p(img);
    const Rgb lit{252, 252, 255}, shade{206, 216, 234};
    int n = 5 + (int)(w / 12);
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass starts from its own copy of the generator, so both see the same positions and
        // sizes and the lit tops line up with their shadows.
        Rng r2 = rng;
        for (int i = 0; i < n; ++i) {
            float x = cx + (r2.Unit() - 0.5f) * w, y = cy + (r2.Unit() - 0.5f) * h * 0.5f;
            // Puffs shrink away from the middle: x is at most w / 2 off centre, so the last factor
            // runs from 1 down to 0.5.
            float rad = h * (0.35f + 0.3f * r2.Unit()) * (1 - std::fabs(x - cx) / w);
            if (pass == 0)
                p.Ellipse(x, y + 2, rad * 1.3f, rad, shade, 0);
            else
                p.Ellipse(x - 1, y - 1, rad * 1.15f, rad * 0.8f, lit, 0);
        }
    }
    // The copies left the caller's generator untouched. This one step gives the next cloud a
    // different shape.
    rng.Next();
}

// The weights add up to 1, so the result stays within amp either way. The same x and seed give the
// same height, which lets trees and the barn find the ground again later.
float Ridge(float x, float seed, float amp) {
    return amp * (0.5f * std::sin(x * 0.011f + seed) + 0.3f * std::sin(x * 0.027f + seed * 2.3f) +
                  0.2f * std::sin(x * 0.061f + seed * 5.1f));
}

// Nearest-neighbour enlargement of a sprite, keeping its pixel look.
void StampScaled(Image& dst, const Image& src, int x0, int y0, int s) {
    // Walks the enlarged pixels and divides back, so each source pixel becomes an s by s block.
    for (int y = 0; y < src.h * s; ++y)
        for (int x = 0; x < src.w * s; ++x)
            if (src.Opaque(x / s, y / s)) dst.Put(x0 + x, y0 + y, src.Get(x / s, y / s));
}

Image HangingBunnyPicture() {
    // The sheet's own hanging picture under its own parachute.
    Image sheet(640, 480);
    std::vector<SheetEntry> e;
    PaintSprites(sheet, e);
    Image pic(32, 63);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The source corners (1, 232) and (34, 1) must match where PaintSprites puts these two
            // cells. The lower cell starts at row 31, so the two share one row and the picture is
            // 63 high instead of 64.
            if (sheet.Opaque(1 + x, 232 + y)) pic.Put(x, y, sheet.Get(1 + x, 232 + y));
            if (sheet.Opaque(1 + 33 * 1 + x, 1 + y)) pic.Put(x, 31 + y, sheet.Get(34 + x, 1 + y));
        }
    return pic;
}

void BigText(Image& img, const char* text, int x0, int y0, int s) {
    // Letters get a layer of their own because the shadow and outline steps look at opacity, and
    // the target picture is already opaque in places.
    Image letters(img.w, img.h);
    int x = x0;
    // Five columns and one blank make a step of 6 * s. A character without a glyph still advances,
    // leaving a space.
    for (const char* c = text; *c; ++c, x += 6 * s) {
        const uint8_t* rows = GlyphRows(*c);
        if (!rows) continue;
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                if (rows[r] & (16 >> col))
                    for (int dy = 0; dy < s; ++dy)
                        for (int dx = 0; dx < s; ++dx) {
                            int py = y0 + r * s + dy;
                            // The blend runs over the full letter height, so all the letters share
                            // the same bands of colour.
                            float t = (float)(py - y0) / (7.0f * (float)s);
                            Rgb fill = Lerp3(Rgb{255, 246, 160}, Rgb{255, 176, 40}, Rgb{226, 60, 24}, t);
                            // The top line of a stroke is lightened only where no glyph pixel lies
                            // above it, so the blocks inside a stroke show no seams.
                            if (dy == 0 && (r == 0 || !(rows[r - 1] & (16 >> col)))) fill = Rgb{255, 255, 230};
                            letters.Put(x + col * s + dx, py, fill);
                        }
    }
    // Extruded shadow to the lower right, then a thick ink ring.
    Image solid = letters;
    // Reads from letters and writes to solid, so the shadow reaches exactly four pixels and
    // doesn't extend itself.
    for (int d = 4; d >= 1; --d)
        for (int y = 0; y < img.h; ++y)
            for (int xx = 0; xx < img.w; ++xx)
                if (letters.Opaque(xx, y) && !solid.Opaque(xx + d, y + d)) solid.Put(xx + d, y + d, Rgb{120, 20, 24});
    // Each call adds one pixel, the second growing from the first, for a ring two pixels thick
    // around letters and shadow together.
    Outline(solid, kInk);
    Outline(solid, kInk);
    img.Stamp(solid, 0, 0);
}
}  // namespace

// Painted from back to front, each layer covering the one before. The sky fills every pixel first,
// so nothing here ends up as the colour key.
Image PaintBackground() {
    Image img(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) img.Put(x, y, SkyAt((float)y / 400.0f));
    // A warm glow low in the sky.
    for (int y = 250; y < 420; ++y)
        for (int x = 0; x < 640; ++x) {
            // The glow is centred on (500, 400) and reaches 170 pixels up and 272 sideways. At row
            // 250 it is under one percent, so the band starts without a visible edge; the
            // mountains cover its lower end.
            float d = std::hypot((float)(x - 500) / 1.6f, (float)(y - 400) * 1.0f);
            float g = std::max(0.0f, 1 - d / 170);
            img.Put(x, y, MixRgb(img.Get(x, y), Rgb{255, 232, 190}, g * g * 0.6f));
        }
    // One generator with a fixed seed feeds clouds, trees, grass and flowers in turn. An extra
    // draw anywhere shifts everything after it.
    Rng rng(42);
    Cloud(img, rng, 90, 70, 110, 26);
    Cloud(img, rng, 420, 46, 150, 30);
    Cloud(img, rng, 600, 120, 80, 20);
    Cloud(img, rng, 250, 140, 70, 16);
    Cloud(img, rng, 140, 360, 120, 20);
    Cloud(img, rng, 560, 350, 90, 16);
    // Distant mountains, then nearer hills with a line of trees.
    for (int x = 0; x < 640; ++x) {
        int top = (int)(378 + Ridge((float)x, 1.7f, 26));
        for (int y = top; y < 480; ++y)
            img.Put(x, y, MixRgb(Rgb{128, 150, 190}, Rgb{160, 184, 210}, (float)(y - top) / 60.0f));
        if (x % 2 == 0) img.Put(x, top, Rgb{190, 204, 226});
    }
    for (int x = 0; x < 640; ++x) {
        // The offset 300, seed 4.2 and height 14 are repeated for the trees and the barn. Change
        // them together, or those will float or sink.
        int top = (int)(418 + Ridge((float)x + 300, 4.2f, 14));
        for (int y = top; y < 480; ++y)
            img.Put(x, y, MixRgb(Rgb{82, 132, 98}, Rgb{98, 150, 96}, (float)(y - top) / 30.0f));
    }
    Painter p(img);
    for (int i = 0; i < 70; ++i) {
        float x = rng.Range(0, 640);
        // Three pixels below the ridge line, so a tree's foot stays in the hill on a slope.
        float base = 418 + Ridge(x + 300, 4.2f, 14) + 3;
        float h = rng.Range(6, 13);
        Rgb c = MixRgb(Rgb{44, 92, 64}, Rgb{60, 112, 72}, rng.Unit());
        p.Poly({{x - h * 0.35f, base}, {x, base - h}, {x + h * 0.35f, base}}, c);
        p.Rect(x - 0.5f, base, x + 0.5f, base + 2, Rgb{70, 54, 40});
    }
    // A red barn on the far hill.
    {
        float bx = 548, base = 418 + Ridge(bx + 300, 4.2f, 14) + 4;
        const Rgb barn{176, 52, 40}, roof{92, 60, 56}, trim{236, 228, 214};
        p.Rect(bx - 13, base - 16, bx + 13, base, barn);
        p.Poly({{bx - 16, base - 15}, {bx, base - 27}, {bx + 16, base - 15}}, roof);
        p.Rect(bx - 5, base - 10, bx + 5, base, trim);
        // The door is one pixel smaller than the trim on three sides, which leaves a frame.
        p.Rect(bx - 4, base - 9, bx + 4, base, ScaleRgb(barn, 0.8f));
        p.Line(bx - 4, base - 9, bx + 3, base - 1, trim);
        p.Line(bx + 3, base - 9, bx - 4, base - 1, trim);
        p.Rect(bx - 2, base - 22, bx + 2, base - 18, trim);
        // A silo beside it.
        p.Rect(bx + 15, base - 22, bx + 23, base, Rgb{200, 196, 190});
        p.Ellipse(bx + 19, base - 22, 4, 3, Rgb{130, 130, 140}, 0.2f);
    }
    // The meadow the bunnies land on, its edge at 475.
    for (int y = 440; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            float t = (float)(y - 440) / 40.0f;
            Rgb c = MixRgb(Rgb{118, 178, 76}, Rgb{78, 138, 52}, t);
            // A product of sines lies between -1 and 1, so the grass varies by at most 8 percent,
            // with no random draws used.
            float n = std::sin((float)x * 0.9f + (float)y * 0.3f) * std::sin((float)x * 0.37f - (float)y * 0.8f);
            img.Put(x, y, ScaleRgb(c, 1.0f + 0.08f * n));
        }
    for (int i = 0; i < 900; ++i) {  // grass blades
        float x = rng.Range(0, 640), y = rng.Range(442, 480);
        // Blades grow towards the viewer: about 2 pixels at row 442, nearly 7 at the bottom.
        float h = 2 + (y - 440) * 0.12f;
        Rgb c = rng.Unit() < 0.5f ? Rgb{64, 120, 44} : Rgb{150, 206, 96};
        p.Line(x, y, x + rng.Range(-1, 1), y - h, c);
    }
    // A split-rail fence across the meadow.
    {
        const Rgb wood{150, 112, 74}, dark{96, 70, 46};
        for (float x = 8; x < 640; x += 46) {
            p.Rect(x, 443, x + 3, 462, wood);
            p.Rect(x + 2, 443, x + 3, 462, dark);
            p.Rect(x - 0.5f, 442, x + 3.5f, 443.5f, ScaleRgb(wood, 1.2f));
        }
        for (float y : {447.f, 454.f}) {
            p.Rect(0, y, 640, y + 2.5f, wood);
            p.Rect(0, y + 2, 640, y + 2.5f, dark);
        }
    }
    // Starting at 452 hides the feet of the posts but leaves their tops clear.
    for (int i = 0; i < 900; ++i) {  // grass in front of the fence
        float x = rng.Range(0, 640), y = rng.Range(452, 480);
        float h = 2 + (y - 440) * 0.12f;
        Rgb c = rng.Unit() < 0.5f ? Rgb{64, 120, 44} : Rgb{150, 206, 96};
        p.Line(x, y, x + rng.Range(-1, 1), y - h, c);
    }
    for (int i = 0; i < 60; ++i) {  // flowers
        float x = rng.Range(0, 640), y = rng.Range(446, 478);
        Rgb c = i % 3 == 0 ? Rgb{255, 240, 120} : (i % 3 == 1 ? Rgb{255, 255, 255} : Rgb{240, 130, 170});
        p.Dot(x, y, c);
    }
    return img;
}

Image PaintTitle() {
    Image img(322, 242);
    const float cx = 161, cy = 98, r = 92;
    // The view through a rifle scope: sky, hills and a bunny on its way down.
    for (int y = 0; y < 242; ++y)
        for (int x = 0; x < 322; ++x) {
            float d = std::hypot((float)x + 0.5f - cx, (float)y + 0.5f - cy);
            if (d > r) continue;
            img.Put(x, y, SkyAt(((float)y - (cy - r)) / (2 * r) * 0.9f));
        }
    Rng rng(7);
    // The scene goes on a layer of its own so that hills and bunnies can run past the scope's
    // circle and be cut to it afterwards.
    Image view(322, 242);
    Cloud(view, rng, 100, 40, 70, 16);
    Cloud(view, rng, 230, 70, 60, 14);
    for (int x = 0; x < 322; ++x) {
        int top = (int)(150 + Ridge((float)x * 2.0f, 3.3f, 12));
        for (int y = top; y < 242; ++y)
            view.Put(x, y, MixRgb(Rgb{82, 132, 98}, Rgb{110, 170, 80}, (float)(y - top) / 30.0f));
    }
    Image bunny = HangingBunnyPicture();
    // The target, its face in the crosshair, and two more on their way down.
    StampScaled(view, bunny, 236, 70, 1);
    StampScaled(view, bunny, 70, 100, 1);
    StampScaled(view, bunny, 200, 128, 1);
    // At double size the picture is 64 wide, so starting at 129 centres it on x = 161. It is
    // stamped last to lie over the others.
    StampScaled(view, bunny, 129, 12, 2);
    for (int y = 0; y < 242; ++y)
        for (int x = 0; x < 322; ++x)
            if (view.Opaque(x, y) && std::hypot((float)x + 0.5f - cx, (float)y + 0.5f - cy) <= r)
                img.Put(x, y, view.Get(x, y));
    // Reticle: fine dark lines with thick posts, a red centre.
    const Rgb reticle{24, 20, 30};
    for (int i = -(int)r; i <= (int)r; ++i) {
        // Posts start at 51 pixels from the centre (0.55 * 92 = 50.6) and are five pixels thick;
        // nearer in, the line is one pixel.
        bool post = (float)(std::abs(i)) > r * 0.55f;
        for (int w = post ? -2 : 0; w <= (post ? 2 : 0); ++w) {
            if (std::abs(i) < 4) continue;
            img.Put((int)cx + i, (int)cy + w, reticle);
            img.Put((int)cx + w, (int)cy + i, reticle);
        }
    }
    // The centre (161, 98) is a corner shared by four pixels, so the red dot is a two by two block
    // around it.
    img.Put((int)cx, (int)cy, Rgb{255, 40, 40});
    img.Put((int)cx - 1, (int)cy, Rgb{255, 40, 40});
    img.Put((int)cx, (int)cy - 1, Rgb{255, 40, 40});
    img.Put((int)cx - 1, (int)cy - 1, Rgb{255, 40, 40});
    // The scope's rim, dark steel with a highlight.
    for (int y = 0; y < 242; ++y)
        for (int x = 0; x < 322; ++x) {
            float dx = (float)x + 0.5f - cx, dy = (float)y + 0.5f - cy, d = std::hypot(dx, dy);
            if (d > r && d <= r + 7) {
                // Dividing by d leaves only the direction: facing the light gives 1.45 times the
                // steel colour, the far side 0.55.
                float light = -(dx * 0.6f + dy * 0.8f) / d;
                Rgb steel = ScaleRgb(Rgb{70, 76, 90}, 1.0f + 0.45f * light);
                if (d > r + 5.5f) steel = kInk;
                img.Put(x, y, steel);
            }
        }
    // Drawn after the rim because the title overlaps its lower part.
    BigText(img, "LOPSTRIKE", 22, 172, 5);
    // A keyed one-pixel border that the game never shows.
    for (int x = 0; x < 322; ++x) img.Erase(x, 0), img.Erase(x, 241);
    // Erasing has to come last, since any later Put would make a border pixel opaque again.
    for (int y = 0; y < 242; ++y) img.Erase(0, y), img.Erase(321, y);
    return img;
}
