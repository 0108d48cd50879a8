// The icon: a bunny under a parachute, drawn by the asset generator at 64,
// 128 and 256 pixels for the desktop and 192 and 512 for the page, as PNG
// files that any reader takes, the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "headless_run.h"
#include "png_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the asset generator through the shell into temporary folders and examines the PNG files it
// leaves there. Pixels are read back with the fixture's own PNG reader, whose CRC is first checked
// against known values. The picture is judged by counting pixels of three colour classes in an
// upper and a lower part, and by shrinking the larger icons onto the smallest. The last tests
// compare whole files between runs and with the build's icons, and make the generator fail on
// purpose.
const int kSizes[] = {64, 128, 256, 192, 512};

fs::path Generator() { return fs::path(LOPSTRIKE_DATA) / ".." / "tools" / "assetgen"; }
fs::path IconPath(const fs::path& dir, int size) { return dir / ("lopstrike-" + std::to_string(size) + ".png"); }

// A file that cannot be opened gives an empty string, so callers must rule that out before they
// take two equal results as a match.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The icons folder is not created here, so the generator has to make it. A failed run is recorded
// without stopping the test, and the path is returned all the same.
fs::path WriteIcons(const std::string& tag) {
    fs::path dir = MakeTempDir(tag) / "icons";
    std::string command = "'" + Generator().string() + "' --icons '" + dir.string() + "'";
    EXPECT_EQ(Shell(command), 0) << command;
    return dir;
}

// The three colour classes cannot overlap, because their green ranges are apart: below 100 for
// Reddish, 111 to 189 for Pink, above 200 for Light. A pixel is therefore counted at most once.
bool Reddish(const Rgba& c) { return c.a && c.r > 150 && c.g < 100 && c.b < 100; }
bool Light(const Rgba& c) { return c.a && c.r > 200 && c.g > 200 && c.b > 190; }
// The bunny's ears and cheeks; nothing else in the picture is pink.
bool Pink(const Rgba& c) { return c.a && c.r > 200 && c.g > 110 && c.g < 190 && c.b > 130 && c.b < 210; }

}  // namespace

TEST(Icon, CrcOfTheFixtureMatchesTheKnownValues) {
    // The reader's own CRC, against the values every PNG has for these chunks.
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(PngCrc32(iend, 4), 0xAE426082u);
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(PngCrc32(check, 9), 0xCBF43926u);
}

TEST(Icon, EverySizeIsAWellFormedPngOfThatSize) {
    fs::path dir = WriteIcons("icons");
    for (int size : kSizes) {
        PngPicture p = ReadStoredPng(IconPath(dir, size));
        ASSERT_EQ(p.error, "") << size;
        EXPECT_EQ(p.width, size);
        EXPECT_EQ(p.height, size);
        for (const Rgba& c : p.pixels) {
            ASSERT_TRUE(c.a == 0 || c.a == 255) << size << ": hard edges only";
            if (!c.a) {
                ASSERT_TRUE(c.r == 0 && c.g == 0 && c.b == 0) << size << ": clear pixels are clear black";
            }
        }
    }
}

TEST(Icon, ShowsACanopyAboveABunnyOnAClearGround) {
    fs::path dir = WriteIcons("icon-art");
    for (int size : kSizes) {
        PngPicture p = ReadStoredPng(IconPath(dir, size));
        ASSERT_EQ(p.error, "") << size;
        int opaque = 0, redTop = 0, redBottom = 0, pinkTop = 0, pinkBottom = 0, lightBottom = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Rgba& c = p.at(x, y);
                opaque += c.a != 0;
                // The upper part is the first four tenths of the rows, rounded down: rows 0 to 24
                // of 64, or 0 to 203 of 512.
                const bool top = y < size * 4 / 10;
                if (top) {
                    redTop += Reddish(c);
                    pinkTop += Pink(c);
                } else {
                    redBottom += Reddish(c);
                    pinkBottom += Pink(c);
                    lightBottom += Light(c);
                }
            }
        const double share = double(opaque) / (size * size);
        EXPECT_GT(share, 0.25) << size;
        EXPECT_LT(share, 0.75) << size;
        // The limits grow with the area, so one rule serves all sizes: at 64 pixels there must be
        // more than 4096 / 20 = 204 red pixels above and more than 4096 / 30 = 136 light ones
        // below.
        EXPECT_GT(redTop, size * size / 20) << size << ": a red canopy at the top";
        EXPECT_EQ(redBottom, 0) << size;
        EXPECT_GT(lightBottom, size * size / 30) << size << ": a white bunny below it";
        EXPECT_GT(pinkBottom, 0) << size << ": with pink ears";
        EXPECT_EQ(pinkTop, 0) << size;
        for (int corner : {0, size - 1})
            EXPECT_EQ(p.at(corner, size - 1).a, 0) << size << ": the lower corners are clear";
    }
}

TEST(Icon, TheSizesShowTheSamePicture) {
    // Each size brought down to 64 pixels by the majority of its cells covers
    // nearly the same pixels as the 64-pixel icon.
    fs::path dir = WriteIcons("icon-sizes");
    PngPicture small = ReadStoredPng(IconPath(dir, 64));
    ASSERT_EQ(small.error, "");
    for (int size : {128, 256, 192, 512}) {
        PngPicture big = ReadStoredPng(IconPath(dir, size));
        ASSERT_EQ(big.error, "") << size;
        // Exact for all four sizes: 128, 192, 256 and 512 give cells of 2, 3, 4 and 8 pixels a
        // side.
        const int k = size / 64;
        int differ = 0, covered = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                int on = 0;
                for (int j = 0; j < k; ++j)
                    for (int i = 0; i < k; ++i) on += big.at(x * k + i, y * k + j).a != 0;
                // Doubling avoids a fraction, and a tie counts as covered: 2 of 4 pixels are
                // enough for k = 2, while k = 3 needs 5 of 9.
                const bool bigOn = 2 * on >= k * k, smallOn = small.at(x, y).a != 0;
                differ += bigOn != smallOn;
                covered += smallOn;
            }
        // The limit is an eighth of the small icon's opaque pixels, rounded down: with 1600
        // covered, at most 199 cells may differ.
        EXPECT_LT(differ, covered / 8) << size;
    }
}

TEST(Icon, GeneratorWritesTheSameBytesEveryRunAndTheBuildHasThem) {
    fs::path a = WriteIcons("icons-a"), b = WriteIcons("icons-b");
    const fs::path built = fs::path(LOPSTRIKE_BUILD_DIR) / "icons";
    for (int size : kSizes) {
        const std::string bytes = Bytes(IconPath(a, size));
        ASSERT_FALSE(bytes.empty()) << size;
        EXPECT_EQ(bytes, Bytes(IconPath(b, size))) << size;
        // A missing build icon reads as an empty string and fails here, since bytes is known not
        // to be empty.
        EXPECT_EQ(bytes, Bytes(IconPath(built, size))) << size << " differs from the build's icon";
    }
}

TEST(Icon, AFolderThatCannotBeMadeFailsTheGenerator) {
    fs::path dir = MakeTempDir("icons-blocked");
    // A regular file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the user running the test has.
    WriteFile(dir / "file", "x");
    std::string command = "'" + Generator().string() + "' --icons '" + (dir / "file" / "icons").string() + "' 2>/dev/null";
    EXPECT_NE(Shell(command), 0);
}
