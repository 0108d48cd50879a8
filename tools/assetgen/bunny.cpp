// The bunny: long ears, big eyes, white fur, drawn from a handful of shapes.
#include "bunny.h"

#include <cmath>

using namespace art;

namespace {
// The angle is measured from straight up and y grows downwards: 0 gives the direction (0, -1), 90
// gives (1, 0). The centre lies half a length from the root at bx, by.
void Ear(Painter& p, float bx, float by, float deg, float len) {
    float t = deg * 3.14159265f / 180.0f;
    float dx = std::sin(t), dy = -std::cos(t);
    float cx = bx + dx * len * 0.5f, cy = by + dy * len * 0.5f;
    p.Ellipse(cx, cy, 1.9f, len * 0.55f, kFur, 0.2f, deg);
    p.Ellipse(cx + dx * 0.4f, cy + dy * 0.4f, 0.8f, len * 0.38f, kPink, 0.1f, deg);
}

void Limb(Painter& p, Pt from, Pt to, float r) { p.Capsule(from.x, from.y, to.x, to.y, r, kFurShade, 0.2f); }
}  // namespace

// Paints from back to front, so the order of the calls decides what hides what. Coordinates are
// the bunny's own, with x 0 on its middle line and negative y towards the ears.
void PaintBunny(Painter& p, const BunnyPose& s) {
    // Legs and feet behind the body.
    Limb(p, {-2.2f, 4}, s.footL, 1.5f);
    Limb(p, {2.2f, 4}, s.footR, 1.5f);
    p.Ellipse(s.footL.x - 0.6f, s.footL.y + 0.3f, 2.4f, 1.5f, kFur, 0.2f);
    p.Ellipse(s.footR.x + 0.6f, s.footR.y + 0.3f, 2.4f, 1.5f, kFur, 0.2f);
    // Body and belly.
    p.Ellipse(0, 1, 4.8f, 5.6f, kFur, 0.3f);
    p.Ellipse(0, 2, 2.9f, 3.6f, kBelly, 0.1f);
    // Painted before the arms, so a lowered arm can cover part of the wound.
    if (s.wound) {
        p.Ellipse(0.5f, 0.5f, 1.6f, 1.6f, kBlood, 0.2f);
        p.Dot(0.5f, 0.5f, kBloodDark);
    }
    // A paw raised above the shoulders is drawn over the head, so it stays in sight.
    auto arm = [&](Pt shoulder, Pt hand) {
        Limb(p, shoulder, hand, 1.3f);
        p.Ellipse(hand.x, hand.y, 1.5f, 1.5f, kFur, 0.2f);
    };
    // Smaller y is higher: with the shoulders at -1.8, a hand at -6 counts as raised and one at
    // exactly -5 does not. armsFront brings both arms forward whatever their height.
    auto raised = [&](Pt hand) { return s.armsFront || hand.y < -5; };
    if (!raised(s.handL)) arm({-3.4f, -1.8f}, s.handL);
    if (!raised(s.handR)) arm({3.4f, -1.8f}, s.handR);
    // Ears, then the head over their roots.
    Ear(p, -2.2f, -11.5f, s.earL, s.earLen);
    Ear(p, 2.2f, -11.5f, s.earR, s.earLen);
    p.Ellipse(0, -8, 5.6f, 4.9f, kFur, 0.3f);
    // Each hand gets the same test as above, so an arm is drawn either behind the head or in front
    // of it, not twice.
    if (raised(s.handL) || raised(s.handR)) {
        // Inked on their own so they read against the face.
        Image front(p.img.w, p.img.h);
        Painter q(front);
        // The layer has the target's size and takes over its transform, so the arms land in the
        // right place when stamped at 0, 0.
        q.xf = p.xf;
        if (raised(s.handL)) {
            q.Capsule(-3.4f, -1.8f, s.handL.x, s.handL.y, 1.05f, kFur, 0.2f);
            q.Ellipse(s.handL.x, s.handL.y, 1.5f, 1.5f, kFur, 0.2f);
        }
        if (raised(s.handR)) {
            q.Capsule(3.4f, -1.8f, s.handR.x, s.handR.y, 1.05f, kFur, 0.2f);
            q.Ellipse(s.handR.x, s.handR.y, 1.5f, 1.5f, kFur, 0.2f);
        }
        // The outline must be added while the layer holds nothing but the arms; on the main image
        // it would not follow their edge across the head. The colour has the same values as kInk
        // in assets.h.
        Outline(front, Rgb{30, 20, 28});
        p.img.Stamp(front, 0, 0);
    }
    // Cheeks and face come after the stamped arms, so they stay on top where a raised paw crosses
    // them.
    p.Ellipse(-3.6f, -6.4f, 1.1f, 0.7f, MixRgb(kFur, kPink, 0.5f), 0);
    p.Ellipse(3.6f, -6.4f, 1.1f, 0.7f, MixRgb(kFur, kPink, 0.5f), 0);
    // Face.
    switch (s.eyes) {
        case Eyes::Open:
            p.Rect(-3, -10.5f, -1, -7.5f, kEye);
            p.Rect(1, -10.5f, 3, -7.5f, kEye);
            p.Dot(-2.5f, -10, kWhite);
            p.Dot(1.5f, -10, kWhite);
            break;
        case Eyes::Wide:
            p.Ellipse(-2.1f, -9, 1.7f, 2.1f, kWhite, 0);
            p.Ellipse(2.1f, -9, 1.7f, 2.1f, kWhite, 0);
            p.Dot(-2, -9, kEye);
            p.Dot(2, -9, kEye);
            break;
        case Eyes::Closed:
            p.Line(-3.2f, -8.6f, -1.2f, -9.4f, kEye);
            p.Line(1.2f, -9.4f, 3.2f, -8.6f, kEye);
            break;
        case Eyes::Dead:
            p.Line(-3.2f, -10.4f, -1.2f, -8.2f, kEye);
            p.Line(-3.2f, -8.2f, -1.2f, -10.4f, kEye);
            p.Line(1.2f, -10.4f, 3.2f, -8.2f, kEye);
            p.Line(1.2f, -8.2f, 3.2f, -10.4f, kEye);
            break;
        case Eyes::Angry:
            p.Rect(-3, -9.5f, -1, -7.5f, kEye);
            p.Rect(1, -9.5f, 3, -7.5f, kEye);
            // The brows drop from -11 at the outer ends to -10 near the nose, which makes the
            // frown; the eyes start at -9.5 instead of -10.5 to leave room.
            p.Line(-3.5f, -11, -0.8f, -10, kEye);
            p.Line(0.8f, -10, 3.5f, -11, kEye);
            break;
    }
    // The nose is outside both switches, so it appears even with Mouth::None.
    p.Ellipse(0, -6.6f, 0.9f, 0.6f, kPink, 0);
    switch (s.mouth) {
        case Mouth::None:
            break;
        case Mouth::Smile:
            p.Line(-1.2f, -5.2f, 0, -4.8f, kEye);
            p.Line(0, -4.8f, 1.2f, -5.2f, kEye);
            break;
        case Mouth::Grin:
            p.Ellipse(0, -4.9f, 2.0f, 1.0f, kEye, 0);
            // The teeth go over the upper part of the dark mouth and must follow it.
            p.Rect(-0.9f, -5.7f, 0.9f, -5.0f, kWhite);
            break;
        case Mouth::Open:
            p.Ellipse(0, -4.6f, 1.5f, 1.6f, kEye, 0);
            p.Dot(0, -4.0f, kBloodLight);
            break;
        case Mouth::Tongue:
            p.Line(-1.5f, -5.2f, 1.5f, -5.2f, kEye);
            p.Ellipse(0.3f, -4.0f, 1.1f, 1.4f, kPink, 0.1f);
            break;
    }
}
