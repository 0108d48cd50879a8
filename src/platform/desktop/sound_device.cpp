// The desktop's side of the sound device (platform/sound_slots.cpp): SDL_mixer,
// one mixer channel per buffer, each buffer converted for the output on a
// loader thread.
#include "platform/sound_slots.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>


namespace plat {

namespace {

// The output as SDL_mixer opened it, and the music mixed into it.
struct Output {
    int32_t rate = 22050;
    uint16_t format = AUDIO_S16SYS;
    int32_t channels = 2;
    MusicRenderer renderer = nullptr;
    void* rendererContext = nullptr;
};
Output device;

// Each buffer's sound for the output: its stored samples and a tail of
// silence converted to the output's format and rate, exactly as many bytes
// as the output needs (malloc'd, for SDL_mixer). The channel falls silent
// where they end. Written by whichever thread converts them (see
// `conversion`).
struct ConvertedSound {
    uint8_t* converted = nullptr;
    Mix_Chunk* chunk = nullptr;
};
ConvertedSound outputs[kMaxSoundBuffers];

ConvertedSound& Out(const SoundBuffer* buffer) { return outputs[buffer->slot]; }
Mix_Chunk* Chunk(const SoundBuffer* buffer) { return outputs[buffer->slot].chunk; }

// Where each buffer's conversion for the output stands. Kept apart from the
// records, which are plain and made afresh by assignment. Only the thread
// that moved a buffer to Converting touches its samples, rate, `converted`
// and `chunk` until it moves it on; the game thread uses `chunk` only once
// it reads Converted.
enum Conversion : uint8_t {
    kNotWanted,      // nothing to convert, or the samples are being written
    kWanted,         // samples or rate changed: to be converted
    kConverting,     // taken by the loader thread or the game thread
    kConverted,      // `chunk` is ready to play
    kUnconvertible,  // too large to convert, or no memory: plays nothing
};
std::atomic<uint8_t> conversion[kMaxSoundBuffers];
// Held only to wait for a conversion under way, and to say one is done.
std::mutex conversionLock;
std::condition_variable conversionDone;
std::thread converter;
std::atomic<bool> stopConverting{false};
std::atomic<bool> saidNoMemory{false};

int32_t IndexOf(const SoundBuffer* buffer) { return buffer->slot; }

// 16-bit stereo scratch for the music hook; the mixer asks for at most its
// chunk size at a time, which we choose.
constexpr int kMixChunkFrames = 1024;
constexpr int kOutputRate = 22050;
int16_t musicScratch[kMixChunkFrames * 4 * 2];

// The mixer adds the playing sounds and clips the sum: the effects go in 10 dB
// down, so a busy game's overlapping shots, cries and blasts stay clear of full
// scale over the music.
constexpr int kEffectsMasterVolume = 40;  // of MIX_MAX_VOLUME 128

int MixerVolume(int32_t attenuation) {
    double gain = std::pow(10.0, attenuation / 2000.0);
    return int(std::lround(gain * MIX_MAX_VOLUME));
}

// On the game thread, with no conversion of the buffer under way.
void FreeChunk(SoundBuffer* buffer) {
    if (Out(buffer).chunk) {
        Mix_HaltChannel(buffer->slot);
        Mix_FreeChunk(Out(buffer).chunk);
        Out(buffer).chunk = nullptr;
    }
    std::free(Out(buffer).converted);
    Out(buffer).converted = nullptr;
    conversion[IndexOf(buffer)].store(kNotWanted, std::memory_order_relaxed);
}

// Silence converted after the stored samples: enough for the resampler's
// filter (SDL pads with at most 2,322 samples at our rates) to ring out as it
// did when the whole silence was converted, so the output is the same sample
// for sample; past it the channel's end is the same silence.
constexpr size_t kSilenceTail = 4096;

// How SDL converts the buffer's samples at its rate, and how many of them
// (the stored ones and the tail of silence); false when it cannot.
bool PlanConversion(const SoundBuffer* buffer, SDL_AudioCVT* cvt, size_t* length) {
    if (SDL_BuildAudioCVT(cvt, AUDIO_U8, 1, buffer->rate, device.format, uint8_t(device.channels),
                          device.rate) < 0)
        return false;
    const size_t stored = buffer->samples.size();
    const size_t silence = size_t(buffer->length) - stored;
    *length = stored + (silence < kSilenceTail ? silence : kSilenceTail);
    return *length * size_t(cvt->len_mult) <= size_t(INT32_MAX);  // SDL counts bytes in an int
}

// Resamples the 8-bit mono samples to the output with SDL's converter. SDL
// asks for room for len_mult times the samples while it works; only the
// pages it writes become resident, and the converted sound is then cut down
// to its exact size. Without the memory the sound is missing. On whichever
// thread took the buffer.
bool ConvertForOutput(SoundBuffer* buffer) {
    SDL_AudioCVT cvt;
    size_t length = 0;
    if (!PlanConversion(buffer, &cvt, &length)) return false;
    const size_t stored = buffer->samples.size();
    const size_t room = length * size_t(cvt.len_mult);
    auto* work = static_cast<uint8_t*>(std::malloc(room));
    if (!work) return false;
    if (stored > 0) std::memcpy(work, buffer->samples.data(), stored);
    std::memset(work + stored, 128, length - stored);
    cvt.buf = work;
    cvt.len = int(length);
    cvt.len_cvt = cvt.len;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        std::free(work);
        return false;
    }
    const size_t exact = size_t(cvt.len_cvt);
    auto* kept = static_cast<uint8_t*>(std::realloc(work, exact > 0 ? exact : 1));
    Out(buffer).converted = kept ? kept : work;
    Out(buffer).chunk = Mix_QuickLoad_RAW(Out(buffer).converted, uint32_t(exact));
    if (Out(buffer).chunk) return true;
    std::free(Out(buffer).converted);
    Out(buffer).converted = nullptr;
    return false;
}

// Converts the buffer if it is still wanted and no other thread has taken it.
void ConvertIfWanted(int32_t index) {
    uint8_t wanted = kWanted;
    if (!conversion[index].compare_exchange_strong(wanted, kConverting, std::memory_order_acquire)) return;
    const bool done = ConvertForOutput(SoundSlot(index));
    if (!done && !saidNoMemory.exchange(true))
        std::fputs("lopstrike: a sound is left silent: it could not be converted for the output\n", stderr);
    {
        std::lock_guard<std::mutex> hold(conversionLock);
        conversion[index].store(done ? kConverted : kUnconvertible, std::memory_order_release);
    }
    conversionDone.notify_all();
}

uint8_t WaitWhileConverting(int32_t index) {
    uint8_t state = conversion[index].load(std::memory_order_acquire);
    if (state != kConverting) return state;
    std::unique_lock<std::mutex> hold(conversionLock);
    conversionDone.wait(hold, [index] { return conversion[index].load(std::memory_order_acquire) != kConverting; });
    return conversion[index].load(std::memory_order_acquire);
}

// The buffer's conversion, finished: done here if it was still to be done,
// waited for if the loader thread is at it. One atomic read once converted.
uint8_t SettleConversion(SoundBuffer* buffer) {
    const int32_t index = IndexOf(buffer);
    if (conversion[index].load(std::memory_order_acquire) == kWanted) ConvertIfWanted(index);
    return WaitWhileConverting(index);
}

// Takes the buffer back from the loader thread before its samples or rate
// change or it goes: no longer wanted, or waited for if under way.
void WithdrawConversion(SoundBuffer* buffer) {
    const int32_t index = IndexOf(buffer);
    uint8_t wanted = kWanted;
    if (conversion[index].compare_exchange_strong(wanted, kNotWanted, std::memory_order_acquire)) return;
    WaitWhileConverting(index);
}

// After the samples or the rate changed: converted later, if it can be.
bool WantConversion(SoundBuffer* buffer) {
    SDL_AudioCVT cvt;
    size_t length = 0;
    const bool possible = PlanConversion(buffer, &cvt, &length);
    conversion[IndexOf(buffer)].store(possible ? kWanted : kUnconvertible, std::memory_order_release);
    return possible;
}

void ConvertInOrder() {
    for (int32_t i = 0; i < kMaxSoundBuffers && !stopConverting.load(std::memory_order_relaxed); ++i)
        ConvertIfWanted(i);
}

void StopConverting() {
    stopConverting = true;
    WaitForSoundConversions();
    stopConverting = false;
}

void MusicHook(void*, Uint8* stream, int length) {
    if (!device.renderer) return;
    const int frameBytes = 2 * device.channels;
    int frames = length / frameBytes;
    auto* out = reinterpret_cast<int16_t*>(stream);
    while (frames > 0) {
        int now = frames < kMixChunkFrames * 4 ? frames : kMixChunkFrames * 4;
        device.renderer(musicScratch, now, device.rendererContext);
        for (int i = 0; i < now; ++i) {
            int16_t left = musicScratch[2 * i], right = musicScratch[2 * i + 1];
            if (device.channels == 1) {
                *out++ = int16_t((left + right) / 2);
                continue;
            }
            *out++ = left;
            *out++ = right;
            for (int c = 2; c < device.channels; ++c) *out++ = 0;
        }
        frames -= now;
    }
}

bool OpenRealOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // 22050 Hz: the rate of the game's sounds, so most need no resampling.
    if (Mix_OpenAudio(kOutputRate, AUDIO_S16SYS, 2, kMixChunkFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    device.rate = rate;
    device.format = format;
    device.channels = channels;
    Mix_AllocateChannels(kMaxSoundBuffers);
    Mix_MasterVolume(kEffectsMasterVolume);
    return true;
}

}  // namespace

bool OpenSoundOutput(int32_t* rate) {
    device = Output{};
    if (!OpenRealOutput()) return false;
    *rate = device.rate;
    return true;
}

void StopSoundWork() { StopConverting(); }

void CloseSoundOutput() {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device.renderer = nullptr;
}

// The hook is installed only after the renderer is in place, and removed
// (under the mixer's lock) before it goes.
bool AttachMusicOutput(MusicRenderer renderer, void* context) {
    device.renderer = renderer;
    device.rendererContext = context;
    Mix_HookMusic(MusicHook, nullptr);
    return true;
}

void DetachMusicOutput() {
    Mix_HookMusic(nullptr, nullptr);
    device.renderer = nullptr;
}

void SoundSlotTaken(SoundBuffer* b) { Mix_Volume(b->slot, MIX_MAX_VOLUME); }

void SoundSlotFreed(SoundBuffer* b) {
    WithdrawConversion(b);
    FreeChunk(b);
}

void SoundSlotWriting(SoundBuffer* b) { WithdrawConversion(b); }

bool SoundSlotWritten(SoundBuffer* b) {
    WithdrawConversion(b);
    FreeChunk(b);
    return WantConversion(b);
}

void ConvertSoundSlotsAhead() {
    WaitForSoundConversions();
    try {
        converter = std::thread(ConvertInOrder);
    } catch (const std::system_error&) {
        ConvertInOrder();  // no thread to be had: as before, all at once
    }
}

void WaitForSoundConversions() {
    if (converter.joinable()) converter.join();
}

// A sound asked for before its conversion is done waits for it; one that
// could not be converted starts over as nothing.
bool SoundSlotRestart(SoundBuffer* b) {
    if (SettleConversion(b) != kConverted) return true;
    return Mix_PlayChannel(b->slot, Chunk(b), b->looping ? -1 : 0) != -1;
}

bool SoundSlotPlay(SoundBuffer* b) {
    return SettleConversion(b) == kConverted && Mix_PlayChannel(b->slot, Chunk(b), b->looping ? -1 : 0) != -1;
}

void SoundSlotStop(SoundBuffer* b) { Mix_HaltChannel(b->slot); }

void SoundSlotVolume(SoundBuffer* b) { Mix_Volume(b->slot, MixerVolume(b->volume)); }

bool SoundSlotRate(SoundBuffer* b, int32_t rate) {
    WithdrawConversion(b);
    FreeChunk(b);
    b->rate = rate;
    return WantConversion(b);
}

bool SoundSlotOutput(SoundBuffer* b, const uint8_t** bytes, uint32_t* length) {
    if (SettleConversion(b) != kConverted) return false;
    *bytes = Chunk(b)->abuf;
    *length = Chunk(b)->alen;
    return true;
}

}  // namespace plat
