#include "game/hud.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/app.h"
#include "audio/sound_catalogue.h"
#include "game/states.h"
#include "graphics/display.h"
#include "graphics/font.h"

const char* highScoreFile = "hiscore.dat";

namespace {

void DrawIcon(int32_t srcLeft, int32_t dstLeft) {
    blitSource = ScreenRect{srcLeft, 232, srcLeft + 32, 264};
    blitDest = ScreenRect{dstLeft, 0, dstLeft + 32, 32};
    BlitSprite();
}

void DrawNumber(int32_t value, int32_t x, int32_t y) {
    int32_t length = std::snprintf(textBuffer, sizeof textBuffer, "%d", value);
    DrawFontText(textBuffer, x, y, length);
}

}  // namespace

int32_t PrintScoreLine() {
    int32_t length = std::snprintf(textBuffer, sizeof textBuffer,
                                   "TOP BODYCOUNT %.5d   BODYCOUNT %.5d", progress.topBodyCount,
                                   progress.bodyCount);
    return length;
}

void DrawHud() {
    DrawIcon(100, 0);   // magazine
    DrawIcon(133, 44);  // bullets
    DrawIcon(166, 97);  // shells

    if (progress.bodyCount >= 99999) progress.bodyCount = 99999;

    if (progress.bodyCount > progress.topBodyCount) {
        progress.topBodyCount = progress.bodyCount;
        if (!progress.topScoreSoundPlayed) {
            PlaySoundEffect(newTopScoreSound, 0);
            progress.topScoreSoundPlayed = 1;
        }
    }

    int32_t length = PrintScoreLine();
    DrawFontText(textBuffer, 200, 1, length);

    DrawNumber(progress.bullets, 66, 10);
    DrawNumber(progress.magazines, 32, 10);
    DrawNumber(progress.shells, 129, 10);
}

void LoadHighScore() {
    std::FILE* f = std::fopen(highScoreFile, "rb");
    if (!f) return;
    // A short file fills only the low-order bytes it has.
    unsigned char bytes[4] = {0, 0, 0, 0};
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    uint32_t value = 0;
    for (size_t i = 0; i < got; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    progress.topBodyCount = static_cast<int32_t>(value);
}

void SaveHighScore() {
    // The new best is written beside the file first and then renamed over it,
    // so a crash or a full disk mid-save never loses the stored best.
    const std::string newFile = std::string(highScoreFile) + ".new";
    std::FILE* f = std::fopen(newFile.c_str(), "wb");
    if (!f) {
        ReportFatalError("FOPEN FAILED!");
        return;
    }
    uint32_t value = static_cast<uint32_t>(progress.topBodyCount);
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    bool written = std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
    written = (std::fclose(f) == 0) && written;

    std::error_code error;
    if (written) std::filesystem::rename(newFile, highScoreFile, error);
    if (written && !error) return;
    // The old file stays as it was; the player is told the best was not saved,
    // as when the file cannot be opened at all.
    std::filesystem::remove(newFile, error);
    ReportFatalError("FOPEN FAILED!");
}
