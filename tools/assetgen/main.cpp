// Writes the game's data folder: pictures, sounds and songs, all made here from source.
//   assetgen DIR                      gfx/, sfx/ and music/ under DIR
//   assetgen --contact-sheet OUT.bmp  every sprite at 3x with its name, for review
//   assetgen --icons DIR              the icon as DIR/lopstrike-SIZE.png, the desktop's sizes and the page's
//   assetgen --icon-pixels OUT.inc    the 64x64 icon's RGBA bytes, for the game's window
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "assets.h"

namespace {
bool WritePicture(const std::string& path, const Image& img) {
    // The top-left pixel is the colour key.
    return WriteBmp24(path, img.w, img.h, Flatten(img, kKeyColour));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--contact-sheet") == 0) {
        if (!WriteContactSheet(argv[2])) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        if (WriteIcons(argv[2])) return 0;
        std::fprintf(stderr, "assetgen: cannot write the icons in %s\n", argv[2]);
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--icon-pixels") == 0) {
        if (WriteIconPixels(argv[2])) return 0;
        std::fprintf(stderr, "assetgen: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: assetgen DIR | assetgen --contact-sheet OUT.bmp | assetgen --icons DIR | "
                     "assetgen --icon-pixels OUT.inc\n");
        return 2;
    }
    std::string dir = argv[1];
    std::error_code ec;
    for (const char* sub : {"gfx", "sfx", "music"}) std::filesystem::create_directories(dir + "/" + sub, ec);
    Image sheet(640, 480);
    std::vector<SheetEntry> entries;
    PaintSprites(sheet, entries);
    bool ok = WritePicture(dir + "/gfx/gfx000.dat", PaintTitle()) && WritePicture(dir + "/gfx/gfx001.dat", sheet) &&
              WritePicture(dir + "/gfx/gfx002.dat", PaintBackground()) && WriteSounds(dir) && WriteSongs(dir);
    if (!ok) {
        std::fprintf(stderr, "assetgen: cannot write the data folder %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
