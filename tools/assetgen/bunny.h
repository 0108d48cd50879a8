// The bunny figure, posed per animation picture.
#pragma once
#include "raster.h"

enum class Eyes { Open, Wide, Closed, Dead, Angry };
enum class Mouth { None, Smile, Open, Tongue, Grin };

// Figure coordinates: the body's centre is the origin, y grows downwards;
// the head sits at (0, -8), the feet near y 9.
struct BunnyPose {
    Pt handL{-6, 2}, handR{6, 2};
    Pt footL{-2.5f, 9}, footR{2.5f, 9};
    float earL = -12, earR = 12;  // degrees from straight up, positive leans right
    float earLen = 7;
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Smile;
    bool wound = false;  // a bleeding hole in the chest
    bool armsFront = false;  // arms drawn over the head, as when raised to hold the straps
};

void PaintBunny(Painter& p, const BunnyPose& pose);

namespace art {
constexpr Rgb kFur{232, 226, 220};
constexpr Rgb kFurShade{196, 186, 184};
constexpr Rgb kBelly{252, 250, 246};
constexpr Rgb kPink{244, 150, 172};
constexpr Rgb kEye{26, 22, 40};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlood{204, 18, 30};
constexpr Rgb kBloodDark{132, 8, 20};
constexpr Rgb kBloodLight{240, 64, 60};
constexpr Rgb kStrap{92, 74, 60};
}  // namespace art
