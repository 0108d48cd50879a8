// Picture files of every shape and of no shape: pictures of any side within
// the size cap load and are scaled, absurd sizes are refused, a pipe or a
// folder in a picture's place reads as missing, and a game started without
// any picture says where it looked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bmp_fixture.h"
#include "file_fixtures.h"
#include "headless_display.h"
#include "headless_run.h"
#include "platform/display.h"
#include "session/session.h"
#include "platform/window.h"
#include "session/devices.h"

namespace fs = std::filesystem;

namespace {

using Display = HeadlessDisplayDevice;

void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + (size_t)i] = static_cast<char>(v >> (8 * i));
}

// An 8-bit run-length picture with the colours red (0) and blue (1): its
// rows can claim any size in a few bytes.
std::string Rle8Picture(int32_t width, int32_t height, const std::string& runs) {
    std::string b(14 + 40 + 8, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, static_cast<uint32_t>(b.size()));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<uint32_t>(width));
    Put32(b, 22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 8;
    b[30] = 1;  // run-length coded, 8 bits a pixel
    Put32(b, 34, static_cast<uint32_t>(runs.size()));
    b[46] = 2;  // colours in the palette
    b[54 + 2] = '\xff';  // red, stored blue-green-red
    b[58 + 0] = '\xff';  // blue
    b += runs;
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

uint16_t PixelAt(plat::Surface* s, int32_t x, int32_t y) {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(plat::LockSurface(s, &pixels, &pitch, nullptr));
    const uint16_t v = pixels[y * (pitch / 2) + x];
    plat::UnlockSurface(s);
    return v;
}

}  // namespace

TEST(Pictures, AWidePictureLoadsAndIsScaledToTheAskedSize) {
    Display d;
    const fs::path dir = MakeTempDir("wide");
    auto colour = [](int x, int y) { return Rgb{uint8_t(x * 7), uint8_t(x >> 5), uint8_t(y)}; };
    WriteBmp(dir / "wide.bmp", 5000, 480, colour);
    plat::Surface* s = plat::LoadBitmapFile(d.display, (dir / "wide.bmp").c_str(), 640, 480);
    ASSERT_NE(s, nullptr) << "a picture of 5000 by 480 pixels was refused";
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(plat::LockSurface(s, &pixels, &pitch, nullptr));
    // Nearest pixel, the same rule as for any other size.
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            ASSERT_EQ(pixels[y * (pitch / 2) + x], To565(colour(x * 5000 / 640, y))) << x << "," << y;
    plat::UnlockSurface(s);
    plat::ReleaseSurface(s);
}

TEST(Pictures, AbsurdSizesAreRefusedAndSmallOnesOfTheSameKindLoad) {
    Display d;
    const fs::path dir = MakeTempDir("rle");
    // Four red pixels in the bottom row, four blue in the top one.
    WriteFile(dir / "small.bmp", Rle8Picture(4, 2, std::string("\x04\x00\x00\x00\x04\x01\x00\x01", 8)));
    plat::Surface* small = plat::LoadBitmapFile(d.display, (dir / "small.bmp").c_str(), 4, 2);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(PixelAt(small, 0, 0), To565(Rgb{0, 0, 255}));
    EXPECT_EQ(PixelAt(small, 3, 1), To565(Rgb{255, 0, 0}));
    plat::ReleaseSurface(small);

    // The same few bytes, with sizes that would cost hundreds of megabytes:
    // each side is modest, the whole is not.
    struct Case {
        int32_t width, height;
    } cases[] = {{9000, 8000}, {8193, -8193}, {30000, 30000}, {70000000, 2}};
    for (const Case& c : cases) {
        const fs::path file = dir / ("huge-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".bmp");
        WriteFile(file, Rle8Picture(c.width, c.height, std::string("\x00\x01", 2)));
        EXPECT_EQ(plat::LoadBitmapFile(d.display, file.c_str(), 7, 5), nullptr) << c.width << "x" << c.height;
    }
}

// A pipe would make the reader wait for ever, so these run in a child with a
// time limit.
TEST(Pictures, OnlyRegularFilesAreRead) {
    const fs::path dir = MakeTempDir("not-files");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    WriteBmp(dir / "real.bmp", 3, 3, [](int, int) { return Rgb{1, 2, 3}; });
    fs::create_symlink(dir / "real.bmp", dir / "link-to-real");
    ChildResult r = RunInChild(
        [&](std::string* why) {
            Display d;
            for (const fs::path& p : {dir / "pipe", dir / "folder", dir / "link-to-pipe", fs::path("/dev/zero")}) {
                if (plat::Surface* s = plat::LoadBitmapFile(d.display, p.c_str(), 7, 5)) {
                    plat::ReleaseSurface(s);
                    *why = "read " + p.string();
                    return false;
                }
            }
            plat::Surface* s = plat::LoadBitmapFile(d.display, (dir / "link-to-real").c_str(), 7, 5);
            if (!s) *why = "a link to a picture was not read";
            plat::ReleaseSurface(s);
            return s != nullptr;
        },
        20);
    EXPECT_TRUE(r.ok()) << r.output;
}

// Started outside its data folder the game shows one colour and nothing else;
// one line on standard error says where it looked and how to run it.
TEST(Pictures, AGameWithoutAnyPictureSaysWhereItLooked) {
    ChildSpec o;
    o.dir = MakeTempDir("no-pictures");
    ChildResult r = RunHeadless("at 2 dump\nat 3 buttons L\nat 5 dump\n", o);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string folder = fs::canonical(o.dir / ".").string() + "/gfx";
    const size_t line = r.output.find("lopstrike: no picture could be read in " + folder + ";");
    ASSERT_NE(line, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("make play", line), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("lopstrike:", line + 1), std::string::npos) << "one line only:\n" << r.output;
    // The game itself goes on as without any one picture: no message box.
    EXPECT_TRUE(r.at(2)["fatalMessages"].empty());
    EXPECT_EQ(r.at(5)["progress"]["state"], 1);

    // One picture is enough to keep quiet: the folder is the right one.
    o.dir = CopyOfGameData("one-picture");
    fs::remove(o.dir / "gfx" / "gfx001.dat");
    fs::remove(o.dir / "gfx" / "gfx002.dat");
    r = RunHeadless("frames 3\n", o);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("no picture"), std::string::npos) << r.output;
}
