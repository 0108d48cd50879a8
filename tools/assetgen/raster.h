// Pixel buffers and a small shape painter for the game's pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr float kPi = 3.14159265f;

struct Rgb {
    uint8_t r, g, b;
};

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

Rgb MixRgb(Rgb a, Rgb b, float t);
Rgb ScaleRgb(Rgb c, float f);

// Deterministic random numbers (the standard distributions differ between libraries).
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
    uint32_t Next();
    float Unit();                     // 0 to 1
    float Range(float lo, float hi);  // lo to hi
};

// An image with an opacity flag per pixel; pixels that are not opaque become
// the colour key when the image is written.
struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    std::vector<uint8_t> on;
    Image() = default;
    Image(int width, int height);
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool Opaque(int x, int y) const { return In(x, y) && on[(size_t)(y * w + x)]; }
    Rgb Get(int x, int y) const { return px[(size_t)(y * w + x)]; }
    void Put(int x, int y, Rgb c) {
        if (In(x, y)) {
            px[(size_t)(y * w + x)] = c;
            on[(size_t)(y * w + x)] = 1;
        }
    }
    void Erase(int x, int y) {
        if (In(x, y)) on[(size_t)(y * w + x)] = 0;
    }
    // Copies the opaque pixels of src with its top-left corner at (x, y).
    void Stamp(const Image& src, int x, int y);
};

// Adds a one-pixel ring of `col` around every opaque region.
void Outline(Image& img, Rgb col);
// Makes every pixel opaque, filling the transparent ones with `key`, and moves
// any opaque pixel that a 16-bit display would turn into the key a few steps
// away from it.
std::vector<Rgb> Flatten(const Image& img, Rgb key);
bool SameIn555(Rgb a, Rgb b);

struct Pt {
    float x, y;
};

// An affine map from a figure's own coordinates to the image.
struct Xform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + b y + tx; y' = c x + d y + ty
    Pt Apply(Pt p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Xform Inverse() const;
    Xform Then(const Xform& outer) const;  // first this, then outer
    static Xform Translate(float x, float y);
    static Xform Rotate(float degrees);
    static Xform Scale(float sx, float sy);
    // Rotation by `degrees` about (px, py).
    static Xform RotateAbout(float degrees, float px, float py);
};

// Paints filled shapes in painter's order with hard edges (a pixel is set
// when most of it is covered), in figure coordinates mapped by `xf`.
struct Painter {
    Image& img;
    Xform xf;
    explicit Painter(Image& target) : img(target) {}
    // Light comes from the upper left; `shade` sets how strongly it models a shape.
    void Ellipse(float cx, float cy, float rx, float ry, Rgb col, float shade = 0.25f, float rotDeg = 0);
    void Capsule(float x0, float y0, float x1, float y1, float r, Rgb col, float shade = 0.15f);
    void Poly(const std::vector<Pt>& pts, Rgb col);
    void Rect(float x0, float y0, float x1, float y1, Rgb col);
    // One-pixel line between two figure points.
    void Line(float x0, float y0, float x1, float y1, Rgb col);
    void Dot(float x, float y, Rgb col);

   private:
    template <class Inside, class Colour>
    void Fill(float bx0, float by0, float bx1, float by1, Inside inside, Colour colour);
};

bool WriteBmp24(const std::string& path, int w, int h, const std::vector<Rgb>& px);
