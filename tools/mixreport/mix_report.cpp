// The mix report: how loud the game is where it matters, from captures of its
// output and from the sound files as the game loads them.
//   mixreport [--data DIR] [--game FILE] [--title FILE] [--fire FILE]
// --game: a busy game (clipped samples, peak); --title: the title screen alone
// (the title song); --fire: sustained machine-gun fire without music; --data:
// a data folder whose sounds are measured at the catalogue's rates and volume.
// Exit code 0 when every target that could be measured is met, 1 when one is
// not, 2 on bad arguments or unreadable input.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "audio/sound_catalogue.h"
#include "capture.h"
#include "session/session.h"

namespace {

// Both limits are inclusive and compare levels: 6 dB is close to a factor of 2 in amplitude, 10 dB
// close to 3.2.
constexpr double kMaxSongToFireDb = 6;
constexpr double kMaxEffectSpreadDb = 10;

struct Named {
    // Held by address, so RoleOf compares with the value the id has when it is called, not with
    // one copied while the table was set up.
    const SoundId* id;
    const char* role;
};

const Named kRoles[] = {
    {&machineGunShotSound, "machine-gun shot"}, {&crateDropSound, "crate drop"},
    {&pickupCollectedSound, "pickup collected"}, {&crateBurstSound, "crate burst"},
    {&reloadSound, "reload"}, {&newTopScoreSound, "new top score"},
    {&landingSounds[0], "landing 0"}, {&landingSounds[1], "landing 1"}, {&landingSounds[2], "landing 2"},
    {&landingSounds[3], "landing 3"}, {&landingSounds[4], "landing 4"}, {&landingSounds[5], "landing 5"},
    {&landingSounds[6], "landing 6"}, {&chuteShotSounds[0], "chute shot 0"}, {&chuteShotSounds[1], "chute shot 1"},
    {&chuteShotSounds[2], "chute shot 2"}, {&chuteShotSounds[3], "chute shot 3"},
    {&chuteShotSounds[4], "chute shot 4"}, {&bunnyDeathSounds[0], "bunny death 0"},
    {&bunnyDeathSounds[1], "bunny death 1"}, {&bunnyDeathSounds[2], "bunny death 2"},
    {&bunnyDeathSounds[3], "bunny death 3"}, {&bunnyDeathSounds[4], "bunny death 4"},
    {&bunnyDeathSounds[5], "bunny death 5"}, {&shotgunBlastSound, "shotgun blast"},
    {&pickupLostSound, "pickup lost"}, {&shotgunPumpSound1, "shotgun pump 1"},
    {&shotgunPumpSound2, "shotgun pump 2"}, {&shotgunKillSound, "shotgun kill"},
    {&shotgunKillExtraSound, "shotgun kill extra"}, {&splatSound, "splat"},
};

// Searches in table order, so when two roles share an id the earlier one names it. A sound missing
// from the table is still measured and listed, under "?".
const char* RoleOf(SoundId id) {
    for (const Named& n : kRoles)
        if (*n.id == id) return n.role;
    return "?";
}

struct Effect {
    const char* role;
    int32_t rate;
    double volumeDb, heardDb;
};

// Loads the folder's sounds through the game's own catalogue, so each one is
// measured at the volume the game gives it.
bool MeasureEffects(const char* dir, std::vector<Effect>* effects, std::string* error) {
    session::LaunchOptions options;
    options.headless = true;
    // May still be null after a failed start, hence the check below: building a std::string from a
    // null pointer is undefined.
    const char* why = nullptr;
    if (!session::StartSession(options, &why)) {
        *error = std::string("cannot start the game's platform: ") + (why ? why : "");
        return false;
    }
    // The starting folder has to be noted before chdir, as it is restored once the sounds are
    // measured.
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(dir) != 0) {
        *error = std::string("cannot enter the data folder ") + dir;
        return false;
    }
    LoadAudio();
    for (SoundId id = 0; id < kSoundSlots; ++id) {
        plat::SoundBuffer* buffer = soundBank[id].buffer;
        if (!buffer) continue;
        uint8_t* samples = nullptr;
        int32_t length = 0;
        if (!plat::LockSoundBuffer(buffer, &samples, &length) || length <= 0) continue;
        // Samples are unsigned bytes centred on 128. If each were 192, the RMS would be 64 and its
        // ratio to 128 0.5, about -6.0 dB; a buffer volume of -1000, which is -10.0 dB, then
        // brings the heard level to about -16.0.
        double sum = 0;
        for (int32_t i = 0; i < length; ++i) sum += (samples[i] - 128.0) * (samples[i] - 128.0);
        plat::UnlockSoundBuffer(buffer);
        double volumeDb = plat::SoundBufferVolume(buffer) / 100.0;
        effects->push_back({RoleOf(id), plat::SoundBufferRate(buffer), volumeDb,
                            Decibels(std::sqrt(sum / length) / 128.0) + volumeDb});
    }
    // Teardown waits until the loop has read the buffers. The entries hold only numbers and
    // pointers to string literals, so they stay valid once the bank is gone.
    ShutdownSoundBank();
    ShutdownMusic();
    session::StopSession();
    // An empty result counts as failure, and main relies on that: with at least one effect,
    // quietest and loudest are not null when it dereferences them.
    if (chdir(here) != 0 || effects->empty()) {
        *error = std::string("no sound loads from ") + dir;
        return false;
    }
    return true;
}

// Prints the reason itself, so main only has to return 2. On failure *out is left as it was.
bool Load(const char* path, const char* what, CaptureFigures* out) {
    std::vector<int16_t> samples;
    std::string error;
    if (!ReadCapture(path, &samples, &error)) {
        std::fprintf(stderr, "mixreport: %s capture: %s\n", what, error.c_str());
        return false;
    }
    *out = MeasureCapture(samples);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: mixreport [--data DIR] [--game FILE] [--title FILE] [--fire FILE]\n");
    return 2;
}

// One target line; `measured` false when its inputs were not given.
void Target(bool measured, bool met, const char* text, int* unmet) {
    std::printf("  %-12s %s\n", !measured ? "not measured" : met ? "met" : "NOT MET", text);
    // A target without inputs leaves the count alone, so a run with only some of the options can
    // still exit with 0.
    if (measured && !met) ++*unmet;
}

}  // namespace

int main(int argc, char** argv) {
    const char *data = nullptr, *game = nullptr, *title = nullptr, *fire = nullptr;
    for (int i = 1; i < argc; ++i) {
        // Points at the variable the option fills, or is null for an unknown option. The next
        // argument is taken as the value whatever it looks like, and a repeated option keeps its
        // last value.
        const char** slot = std::strcmp(argv[i], "--data") == 0    ? &data
                            : std::strcmp(argv[i], "--game") == 0  ? &game
                            : std::strcmp(argv[i], "--title") == 0 ? &title
                            : std::strcmp(argv[i], "--fire") == 0  ? &fire
                                                                   : nullptr;
        if (!slot || i + 1 >= argc) return Usage();
        *slot = argv[++i];
    }
    if (!data && !game && !title && !fire) return Usage();

    CaptureFigures g, t, f;
    // Captures are read before MeasureEffects changes the working folder, and the first one that
    // fails ends the run.
    if ((game && !Load(game, "game", &g)) || (title && !Load(title, "title", &t)) ||
        (fire && !Load(fire, "fire", &f)))
        return 2;
    std::vector<Effect> effects;
    std::string error;
    if (data && !MeasureEffects(data, &effects, &error)) {
        std::fprintf(stderr, "mixreport: %s\n", error.c_str());
        return 2;
    }

    std::printf("Lopstrike mix report (dBFS: dB relative to full scale)\n");
    if (game)
        std::printf("game capture    %6.1f s   clipped samples %lld   peak %6.1f dBFS\n", g.seconds,
                    (long long)g.clipped, Decibels(g.peak / 32768.0));
    if (title)
        std::printf("title song      %6.1f s   RMS %6.1f dBFS   peak %6.1f dBFS\n", t.heardSeconds,
                    Decibels(t.rms), Decibels(t.peak / 32768.0));
    if (fire)
        std::printf("sustained fire  %6.1f s   RMS %6.1f dBFS   peak %6.1f dBFS\n", f.heardSeconds,
                    Decibels(f.rms), Decibels(f.peak / 32768.0));
    // These point into effects, which must not grow while they are in use. The strict comparisons
    // keep the first of equal levels.
    const Effect* quietest = nullptr;
    const Effect* loudest = nullptr;
    if (data) {
        std::printf("effects as heard (the file's RMS at its volume):\n");
        for (const Effect& e : effects) {
            std::printf("  %-20s %6d Hz  volume %5.1f dB  RMS %6.1f dBFS\n", e.role, e.rate, e.volumeDb,
                        e.heardDb);
            if (!quietest || e.heardDb < quietest->heardDb) quietest = &e;
            if (!loudest || e.heardDb > loudest->heardDb) loudest = &e;
        }
        std::printf("quietest %s %.1f dBFS, loudest %s %.1f dBFS, spread %.1f dB\n", quietest->role,
                    quietest->heardDb, loudest->role, loudest->heardDb, loudest->heardDb - quietest->heardDb);
    }

    int unmet = 0;
    std::printf("targets:\n");
    Target(game != nullptr, g.clipped == 0, "no clipped sample in the game capture", &unmet);
    char text[128], figure[32] = "";
    // Positive when the title song is the louder. Levels of -18 and -23 give +5.0, which passes;
    // -30 and -23 give -7.0, which fails, as the test drops the sign. A capture that was not given
    // contributes its default RMS of 0, and the measured flag keeps that out of the verdict.
    double gap = Decibels(t.rms) - Decibels(f.rms);
    if (title && fire) std::snprintf(figure, sizeof figure, " (%+.1f dB)", gap);
    std::snprintf(text, sizeof text, "title song within %.0f dB of sustained fire%s", kMaxSongToFireDb, figure);
    // The test uses the unrounded gap, so 6.04 prints as +6.0 and is still not met.
    Target(title && fire, std::fabs(gap) <= kMaxSongToFireDb, text, &unmet);
    double spread = data ? loudest->heardDb - quietest->heardDb : 0;
    // The buffer may still hold the song's gap, so it is overwritten or emptied before the next
    // target's text is built.
    if (data) std::snprintf(figure, sizeof figure, " (%.1f dB)", spread);
    else figure[0] = 0;
    std::snprintf(text, sizeof text, "quietest effect within %.0f dB of the loudest%s", kMaxEffectSpreadDb, figure);
    Target(data != nullptr, spread <= kMaxEffectSpreadDb, text, &unmet);
    return unmet ? 1 : 0;
}
