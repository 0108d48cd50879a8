#include "game/hud.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio/sound_catalogue.h"
#include "core/fatal_error.h"
#include "game/states.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "platform/files.h"

const char* highScoreFile = "hiscore.dat";
int32_t highScoreKept = 1;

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

// The best on file: four bytes, least significant first. A pipe or a folder
// in the file's place reads as no file, never as a hang; a short file fills
// only the low-order bytes it has.
plat::FileRead ReadStoredBest(int32_t* best) {
    *best = 0;
    if (!highScoreFile) return plat::FileRead::Missing;
    unsigned char bytes[4] = {0, 0, 0, 0};
    size_t got = 0;
    const plat::FileRead found = plat::ReadFileStart(highScoreFile, bytes, sizeof bytes, &got);
    if (found != plat::FileRead::Read) return found;
    uint32_t value = 0;
    for (size_t i = 0; i < got; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    *best = static_cast<int32_t>(value);
    return found;
}

// A best that cannot be read may be anything: it is left as it is.
void StopKeepingUnreadable() {
    std::fprintf(stderr,
                 "lopstrike: cannot read the best body count in %s (%s); the game plays on and "
                 "leaves the file as it is\n",
                 highScoreFile, std::strerror(errno));
    highScoreKept = 0;
}

// Writes the larger of the best on file at this moment and this run's, read
// just before, so that a second copy of the game never lowers it. Replaced
// whole, so a crash or a power cut mid-save never loses the stored best;
// when it cannot be saved at all the player is told so, once.
void KeepBest(bool onlyWhenRaised) {
    if (!highScoreFile || !highScoreKept) return;
    int32_t onFile = 0;
    const plat::FileRead found = ReadStoredBest(&onFile);
    if (found == plat::FileRead::Unreadable) return StopKeepingUnreadable();
    if (found == plat::FileRead::Read && onFile > progress.topBodyCount) progress.topBodyCount = onFile;
    if (onlyWhenRaised && progress.topBodyCount <= onFile) return;
    const uint32_t value = static_cast<uint32_t>(progress.topBodyCount);
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    if (plat::ReplaceFileContents(highScoreFile, bytes, sizeof bytes)) return;
    highScoreKept = 0;
    ReportFatalError("FOPEN FAILED!");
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
    int32_t best = 0;
    switch (ReadStoredBest(&best)) {
        case plat::FileRead::Read: progress.topBodyCount = best; break;
        case plat::FileRead::Missing: break;
        case plat::FileRead::Unreadable: StopKeepingUnreadable(); break;
    }
}

void SaveHighScore() { KeepBest(false); }

void SaveHighScoreOnExit() { KeepBest(true); }
