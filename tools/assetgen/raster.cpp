/*
 * Shapes become pixels by inverse mapping: Painter takes a box around a shape, walks the image
 * pixels under it and carries sample points back through the inverse of xf to ask whether they lie
 * inside. Colours go through Image::Put, which clips at the edges and marks the pixel opaque, so
 * later shapes simply cover earlier ones. Those opacity flags then steer Stamp, Outline and
 * Flatten, the last of which turns the image into plain colours with a key. Set xf before
 * painting, since it is read on each call.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace {
// Adding a half before the cast rounds to nearest, so 99.6 gives 100. Clamping comes before the
// cast because a float outside 0 to 255 doesn't convert reliably to a byte.
uint8_t Clamp8(float v) { return (uint8_t)std::max(0.0f, std::min(255.0f, v + 0.5f)); }
}  // namespace

Rgb MixRgb(Rgb a, Rgb b, float t) {
    return {Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t), Clamp8(a.b + (b.b - a.b) * t)};
}

Rgb ScaleRgb(Rgb c, float f) { return {Clamp8(c.r * f), Clamp8(c.g * f), Clamp8(c.b * f)}; }

// This is xorshift64*, which returns the high half of the product. A zero state would stay zero,
// so the constructor adds a constant that keeps seed 0 working.
uint32_t Rng::Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (uint32_t)((state * 0x2545F4914F6CDD1Dull) >> 32);
}

// 24 bits fit a float exactly, so the result stays below 1; dividing all 32 could round up to it.
float Rng::Unit() { return (float)(Next() >> 8) * (1.0f / 16777216.0f); }
float Rng::Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }

Image::Image(int width, int height)
    : w(width), h(height), px((size_t)(width * height), Rgb{0, 0, 0}), on((size_t)(width * height), 0) {}

void Image::Stamp(const Image& src, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (src.on[(size_t)(j * src.w + i)]) Put(x + i, y + j, src.px[(size_t)(j * src.w + i)]);
}

void Outline(Image& img, Rgb col) {
    // Neighbours are read from this copy. Testing the live flags would let fresh ring pixels spawn
    // more, smearing the outline right and down.
    std::vector<uint8_t> was = img.on;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            if (was[(size_t)(y * img.w + x)]) continue;
            // Diagonal neighbours don't count, so the ring stays thin at corners.
            bool near =
                (x > 0 && was[(size_t)(y * img.w + x - 1)]) || (x + 1 < img.w && was[(size_t)(y * img.w + x + 1)]) ||
                (y > 0 && was[(size_t)((y - 1) * img.w + x)]) || (y + 1 < img.h && was[(size_t)((y + 1) * img.w + x)]);
            if (near) img.Put(x, y, col);
        }
}

bool SameIn555(Rgb a, Rgb b) { return (a.r >> 3) == (b.r >> 3) && (a.g >> 3) == (b.g >> 3) && (a.b >> 3) == (b.b >> 3); }

std::vector<Rgb> Flatten(const Image& img, Rgb key) {
    std::vector<Rgb> out(img.px.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (!img.on[i]) {
            out[i] = key;
            continue;
        }
        // Blue moves by 24, three steps of 8 in five-bit colour, and towards the middle so it
        // can't wrap: a key blue of 250 gives 226, a key blue of 0 gives 24.
        Rgb c = img.px[i];
        // 5-5-5 is the coarser format: a colour apart from the key there is apart in 5-6-5 too.
        if (SameIn555(c, key)) c.b = (uint8_t)(key.b >= 128 ? key.b - 24 : key.b + 24);
        out[i] = c;
    }
    return out;
}

// Needs a nonzero determinant, so a scale of 0 can't be inverted. The offset is computed last
// because it uses the inverted matrix.
Xform Xform::Inverse() const {
    float det = a * d - b * c;
    Xform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    return r;
}

Xform Xform::Then(const Xform& o) const {
    Xform r;
    r.a = o.a * a + o.b * c;
    r.b = o.a * b + o.b * d;
    r.c = o.c * a + o.d * c;
    r.d = o.c * b + o.d * d;
    r.tx = o.a * tx + o.b * ty + o.tx;
    r.ty = o.c * tx + o.d * ty + o.ty;
    return r;
}

Xform Xform::Translate(float x, float y) {
    Xform r;
    r.tx = x;
    r.ty = y;
    return r;
}

Xform Xform::Rotate(float deg) {
    // With y pointing down the image, a positive angle turns clockwise on screen.
    float t = deg * 3.14159265f / 180.0f;
    Xform r;
    r.a = std::cos(t);
    r.b = -std::sin(t);
    r.c = std::sin(t);
    r.d = std::cos(t);
    return r;
}

Xform Xform::Scale(float sx, float sy) {
    Xform r;
    r.a = sx;
    r.d = sy;
    return r;
}

Xform Xform::RotateAbout(float deg, float px, float py) {
    return Translate(-px, -py).Then(Rotate(deg)).Then(Translate(px, py));
}

template <class Inside, class Colour>
void Painter::Fill(float bx0, float by0, float bx1, float by1, Inside inside, Colour colour) {
    // Bounding box in image space from the four corners of the figure-space box.
    Pt c[4] = {xf.Apply({bx0, by0}), xf.Apply({bx1, by0}), xf.Apply({bx0, by1}), xf.Apply({bx1, by1})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // One spare pixel on each side absorbs rounding, and clamping to the image skips pixels that
    // Put would reject.
    int ix0 = std::max(0, (int)std::floor(x0) - 1), ix1 = std::min(img.w - 1, (int)std::ceil(x1) + 1);
    int iy0 = std::max(0, (int)std::floor(y0) - 1), iy1 = std::min(img.h - 1, (int)std::ceil(y1) + 1);
    Xform inv = xf.Inverse();
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 3; ++sy)
                for (int sx = 0; sx < 3; ++sx) {
                    // Nine samples sit at 1/6, 1/2 and 5/6 of the pixel in each direction.
                    Pt q = inv.Apply({(float)x + ((float)sx + 0.5f) / 3.0f, (float)y + ((float)sy + 0.5f) / 3.0f});
                    if (inside(q)) ++hits;
                }
            // Five of nine is a majority. Colour is taken once, at the pixel's centre, in figure
            // coordinates.
            if (hits >= 5) img.Put(x, y, colour(inv.Apply({(float)x + 0.5f, (float)y + 0.5f})));
        }
}

void Painter::Ellipse(float cx, float cy, float rx, float ry, Rgb col, float shade, float rotDeg) {
    float t = -rotDeg * 3.14159265f / 180.0f, cs = std::cos(t), sn = std::sin(t);
    // The larger radius gives a box that holds the ellipse at any rotation.
    float r = std::max(rx, ry);
    auto local = [=](Pt q) {
        float dx = q.x - cx, dy = q.y - cy;
        return Pt{(dx * cs - dy * sn) / rx, (dx * sn + dy * cs) / ry};
    };
    Fill(
        cx - r, cy - r, cx + r, cy + r,
        [&](Pt q) {
            Pt l = local(q);
            return l.x * l.x + l.y * l.y <= 1.0f;
        },
        [&](Pt q) {
            // The unrotated offset keeps the light direction fixed when the ellipse turns. With
            // shade 0.25 the top edge gets 1 + 0.25 * (0.8 - 0.45) = 1.09 and the bottom edge
            // 0.69.
            float dx = (q.x - cx) / rx, dy = (q.y - cy) / ry;
            float light = -(dx * 0.55f + dy * 0.8f);
            float rim = std::max(0.0f, dx * dx + dy * dy - 0.55f);
            return ScaleRgb(col, 1.0f + shade * light - shade * rim);
        });
}

void Painter::Capsule(float x0, float y0, float x1, float y1, float r, Rgb col, float shade) {
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    auto dist = [=](Pt q, float* along) {
        // Clamping t to the segment makes the round ends; equal end points give a disc instead of
        // a division by zero.
        float t = len2 > 0 ? ((q.x - x0) * dx + (q.y - y0) * dy) / len2 : 0;
        t = std::max(0.0f, std::min(1.0f, t));
        if (along) *along = t;
        float ex = q.x - (x0 + t * dx), ey = q.y - (y0 + t * dy);
        return std::sqrt(ex * ex + ey * ey);
    };
    Fill(
        std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r,
        [&](Pt q) { return dist(q, nullptr) <= r; },
        [&](Pt q) {
            float t;
            dist(q, &t);
            float ex = q.x - (x0 + t * dx), ey = q.y - (y0 + t * dy);
            float light = r > 0 ? -(ex * 0.55f + ey * 0.8f) / r : 0;
            return ScaleRgb(col, 1.0f + shade * light);
        });
}

void Painter::Poly(const std::vector<Pt>& pts, Rgb col) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Fill(
        x0, y0, x1, y1,
        [&](Pt q) {
            bool in = false;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Pt &a = pts[i], &b = pts[j];
                // Even-odd rule: each edge crossed to the right of q flips the answer. The first
                // test also rules out horizontal edges, so the division is never by zero.
                if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            return in;
        },
        [&](Pt) { return col; });
}

void Painter::Rect(float x0, float y0, float x1, float y1, Rgb col) {
    Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, col);
}

void Painter::Line(float x0, float y0, float x1, float y1, Rgb col) {
    Pt a = xf.Apply({x0, y0}), b = xf.Apply({x1, y1});
    float dx = b.x - a.x, dy = b.y - a.y;
    // Steps follow the longer axis and stay under one pixel, which leaves no gaps. The added 1
    // keeps n above zero for a single point.
    int n = (int)std::ceil(std::max(std::fabs(dx), std::fabs(dy))) + 1;
    for (int i = 0; i <= n; ++i) {
        float t = (float)i / (float)n;
        img.Put((int)std::floor(a.x + dx * t), (int)std::floor(a.y + dy * t), col);
    }
}

void Painter::Dot(float x, float y, Rgb col) {
    Pt a = xf.Apply({x, y});
    // floor sends -0.3 to pixel -1, which Put drops; a plain cast would draw it in column 0.
    img.Put((int)std::floor(a.x), (int)std::floor(a.y), col);
}
