#include "game/hud.h"

#include <cstdio>

#include "audio/sound_catalogue.h"
#include "core/fatal_error.h"
#include "game/states.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/files.h"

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
    // A pipe or a folder in the file's place reads as no file, never as a hang.
    std::FILE* f = plat::OpenRegularFile(highScoreFile);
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
    uint32_t value = static_cast<uint32_t>(progress.topBodyCount);
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    // Replaced whole, so a crash or a power cut mid-save never loses the
    // stored best; when it cannot be saved at all the player is told so.
    if (!plat::ReplaceFileContents(highScoreFile, bytes, sizeof bytes)) ReportFatalError("FOPEN FAILED!");
}
