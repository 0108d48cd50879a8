// The generated data folder: pictures where the game looks for them, sounds the
// game's own reader accepts, songs of the right length, and a generator that
// gives the same bytes every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/sound_catalogue.h"
#include "audio/wave_reader.h"
#include "audio_fixtures.h"
#include "bmp_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = LOPSTRIKE_DATA;

struct Box {
    std::string name;
    int left, top, right, bottom;
    double minFill;  // share of the cell that must be opaque
};

// Cells of a row: count pictures of size w x h, stepping `step` from `left`.
void Row(std::vector<Box>& out, const std::string& name, int count, int left, int top, int step, int size, double fill) {
    for (int k = 0; k < count; ++k)
        out.push_back({name + std::to_string(k), left + step * k, top, left + step * k + size, top + size, fill});
}

// Every picture the game takes from the sprite sheet.
std::vector<Box> SheetBoxes() {
    std::vector<Box> b;
    Row(b, "hang", 4, 1, 1, 33, 32, 0.2);
    Row(b, "hang", 4, 133, 34, 33, 32, 0.2);
    Row(b, "fall", 4, 1, 67, 33, 32, 0.2);
    Row(b, "land", 8, 1, 100, 33, 32, 0.2);
    Row(b, "gundeath", 8, 1, 133, 33, 32, 0.1);
    Row(b, "gunkill", 8, 1, 166, 33, 32, 0.05);
    Row(b, "crateburst", 4, 1, 199, 33, 32, 0.05);
    Row(b, "impact", 4, 166, 199, 33, 32, 0.02);
    b.push_back({"parachute", 1, 232, 33, 264, 0.3});
    b.push_back({"crate", 34, 232, 66, 264, 0.3});
    b.push_back({"crosshair", 67, 232, 99, 264, 0.1});
    b.push_back({"magazine", 100, 232, 132, 264, 0.2});
    b.push_back({"bullet", 133, 232, 165, 264, 0.1});
    b.push_back({"shells", 166, 232, 198, 264, 0.2});
    b.push_back({"hitmarker", 199, 232, 231, 264, 0.05});
    Row(b, "splat", 8, 1, 265, 33, 32, 0.1);
    Row(b, "shredded", 8, 298, 265, 33, 32, 0.05);
    Row(b, "puff", 5, 1, 298, 33, 32, 0.02);
    Row(b, "fallingchute", 8, 298, 298, 33, 32, 0.1);
    Row(b, "blast", 5, 1, 331, 127, 126, 0.1);
    for (int k = 0; k < 40; ++k) b.push_back({"glyph" + std::to_string(k), 1 + 13 * k, 458, 13 + 13 * k, 470, 0.1});
    return b;
}

int Opaque(const Picture& p, Rgb key, int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) n += !(p.at(x, y) == key);
    return n;
}

// Every pixel that is not the key must stay apart from it once the display drops the low bits.
void ExpectNoNearKey(const Picture& p, const char* what) {
    Rgb key = p.at(0, 0);
    int bad = 0;
    for (const Rgb& c : p.pixels)
        if (!(c == key) && (To565(c) == To565(key) || To555(c) == To555(key))) ++bad;
    EXPECT_EQ(bad, 0) << what << ": opaque pixels that a 16-bit display turns into the key";
}

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path Generator() { return kData / ".." / "tools" / "assetgen"; }

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("lopstrike_assets_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

}  // namespace

TEST(AssetsTest, SpriteSheetHoldsEveryPictureAtItsPlace) {
    Picture sheet = ReadBmp(kData / "gfx" / "gfx001.dat");
    ASSERT_EQ(sheet.width, 640);
    ASSERT_EQ(sheet.height, 480);
    Rgb key = sheet.at(0, 0);
    std::vector<Box> boxes = SheetBoxes();
    std::vector<uint8_t> covered(640 * 480, 0);
    for (const Box& b : boxes) {
        int area = (b.right - b.left) * (b.bottom - b.top);
        int n = Opaque(sheet, key, b.left, b.top, b.right, b.bottom);
        EXPECT_GE(n, b.minFill * area) << b.name << " holds too little picture";
        EXPECT_LT(n, area) << b.name << " is filled to its edges; a sprite needs a transparent surround";
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x) covered[(size_t)(y * 640 + x)] = 1;
    }
    // Gutters and unused space are the key, so nothing bleeds into a neighbour.
    int stray = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (!covered[(size_t)(y * 640 + x)] && !(sheet.at(x, y) == key)) ++stray;
    EXPECT_EQ(stray, 0);
    ExpectNoNearKey(sheet, "sprite sheet");
}

TEST(AssetsTest, GlyphsAreLightLettersWithADarkRing) {
    Picture sheet = ReadBmp(kData / "gfx" / "gfx001.dat");
    Rgb key = sheet.at(0, 0);
    for (int k = 0; k < 40; ++k) {
        int light = 0, dark = 0, left = 1 + 13 * k;
        for (int y = 458; y < 470; ++y)
            for (int x = left; x < left + 12; ++x) {
                Rgb c = sheet.at(x, y);
                if (c == key) continue;
                int lum = (c.r * 3 + c.g * 6 + c.b) / 10;
                light += lum > 170;
                dark += lum < 60;
            }
        EXPECT_GT(light, 6) << "glyph " << k;
        EXPECT_GT(dark, 6) << "glyph " << k;
        // The pen moves 11 pixels, so the last column must leave the next letter alone.
        for (int y = 458; y < 470; ++y) EXPECT_TRUE(sheet.at(left + 11, y) == key) << "glyph " << k;
    }
}

TEST(AssetsTest, GlyphsReadOverAnySprite) {
    // Whatever shows through the key (a white parachute, a bunny) never
    // touches a letter's stroke, not even at a corner, and never fills a
    // letter's counter, the hole of an O or an 8.
    Picture sheet = ReadBmp(kData / "gfx" / "gfx001.dat");
    Rgb key = sheet.at(0, 0);
    auto light = [&](int x, int y) {
        Rgb c = sheet.at(x, y);
        return !(c == key) && (c.r * 3 + c.g * 6 + c.b) / 10 > 100;
    };
    for (int k = 0; k < 40; ++k) {
        const int left = 1 + 13 * k, top = 458;
        int bare = 0;
        for (int y = top; y < top + 12; ++y)
            for (int x = left; x < left + 12; ++x) {
                if (!light(x, y)) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) bare += sheet.at(x + dx, y + dy) == key;
            }
        EXPECT_EQ(bare, 0) << "glyph " << k << ": stroke pixels beside the key";
        // The key pixels of the cell, flooded from its edge: all must be reached.
        std::vector<uint8_t> reached(144, 0);
        std::vector<std::pair<int, int>> todo;
        for (int i = 0; i < 12; ++i)
            for (auto [x, y] : {std::pair{i, 0}, {i, 11}, {0, i}, {11, i}}) todo.push_back({x, y});
        while (!todo.empty()) {
            auto [x, y] = todo.back();
            todo.pop_back();
            if (x < 0 || y < 0 || x > 11 || y > 11 || reached[(size_t)(y * 12 + x)] ||
                !(sheet.at(left + x, top + y) == key))
                continue;
            reached[(size_t)(y * 12 + x)] = 1;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        int holes = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) holes += sheet.at(left + x, top + y) == key && !reached[(size_t)(y * 12 + x)];
        EXPECT_EQ(holes, 0) << "glyph " << k << ": key pixels enclosed by the letter";
    }
}

TEST(AssetsTest, CrosshairIsCentredInItsCell) {
    Picture sheet = ReadBmp(kData / "gfx" / "gfx001.dat");
    Rgb key = sheet.at(0, 0);
    int x0 = 99, x1 = 0, y0 = 264, y1 = 0;
    for (int y = 232; y < 264; ++y)
        for (int x = 67; x < 99; ++x)
            if (!(sheet.at(x, y) == key)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // The aim point is the cell's centre.
    EXPECT_NEAR((x0 + x1 + 1) / 2.0, 67 + 16, 1.0);
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, 232 + 16, 1.0);
}

TEST(AssetsTest, TitleAndBackgroundPictures) {
    Picture title = ReadBmp(kData / "gfx" / "gfx000.dat");
    ASSERT_EQ(title.width, 322);
    ASSERT_EQ(title.height, 242);
    int shown = Opaque(title, title.at(0, 0), 1, 1, 321, 241);
    EXPECT_GT(shown, 320 * 240 / 3) << "the title picture is mostly empty";
    ExpectNoNearKey(title, "title picture");

    Picture back = ReadBmp(kData / "gfx" / "gfx002.dat");
    ASSERT_EQ(back.width, 640);
    ASSERT_EQ(back.height, 480);
    // Sky above, ground below the line the bunnies stand on.
    Rgb sky = back.at(320, 250), ground = back.at(320, 476);
    EXPECT_GT(sky.b, sky.g);
    EXPECT_GT(ground.g, ground.b);
}

TEST(AssetsTest, EverySoundLoadsWithItsRateAndLength) {
    struct Expect {
        int file, rate, minMs, maxMs;
    };
    // Rates as the game sets them; lengths fitting each use.
    const Expect sounds[] = {
        {0, 22050, 70, 100},     // gunshot, restarted every sixth frame
        {1, 11025, 300, 1500},   // crate drop
        {2, 22050, 150, 700},    // pickup collected
        {3, 11025, 200, 1000},   // crate burst
        {4, 22050, 300, 1000},   // reload
        {5, 22050, 900, 2500},   // new top score fanfare
        {6, 22050, 400, 1600},   {7, 22050, 400, 1600},   {8, 16000, 400, 1600},  {9, 16000, 400, 1600},
        {10, 16000, 400, 1600},  {11, 16000, 400, 1600},  {12, 16000, 400, 1600},  // landing taunts
        {13, 22050, 250, 1600},  {14, 16000, 250, 1600},  {15, 16000, 250, 1600},  {16, 16000, 250, 1600},
        {17, 16000, 250, 1600},  // parachute shot away
        {18, 16000, 150, 900},   {19, 16000, 150, 900},   {20, 16000, 150, 900},   {21, 16000, 150, 900},
        {22, 16000, 150, 900},   {23, 16000, 150, 900},   // deaths
        {24, 11025, 600, 2000},  // shotgun blast
        {25, 11025, 200, 1000},  // pickup lost
        {26, 11025, 200, 260},   // first pump, fills its 250 ms once
        {27, 11025, 480, 560},   // second pump, fills its 550 ms once
        {28, 11025, 300, 1000},  // shotgun kill
        {29, 16000, 400, 2000},  // shotgun kill extra
        {30, 11025, 200, 800},   // splat
    };
    for (const Expect& e : sounds) {
        char name[32];
        std::snprintf(name, sizeof name, "sfx%03d.dat", e.file);
        fs::path path = kData / "sfx" / name;
        WaveInfo info{};
        std::vector<uint8_t> s;
        ASSERT_EQ(ReadWaveFile(path.c_str(), &info, &s), 0) << name;
        EXPECT_EQ(info.fileSampleRate, e.rate) << name;
        ASSERT_EQ(info.byteCount, (int32_t)s.size()) << name;
        double ms = 1000.0 * (double)s.size() / e.rate;
        EXPECT_GE(ms, e.minMs) << name;
        EXPECT_LE(ms, e.maxMs) << name;
        // 8-bit mono as the bank expects, whatever rate it declares.
        std::vector<uint8_t> raw = Bytes(path);
        ASSERT_GE(raw.size(), 44u);
        EXPECT_EQ(raw[22] | raw[23] << 8, 1) << name << " channels";
        EXPECT_EQ(raw[34] | raw[35] << 8, 8) << name << " bits";
        // Not clipped, and silent at both ends so it starts and stops without a
        // click (loudness: SoundsAreHeardWithinTenDecibelsOfEachOther).
        int lo = 255, hi = 0;
        for (uint8_t v : s) {
            lo = std::min<int>(lo, v);
            hi = std::max<int>(hi, v);
        }
        // The generator's limiter holds every peak half a decibel under full scale.
        EXPECT_LE(std::max(hi - 128, 128 - lo), 120) << name;
        EXPECT_GT(lo, 0) << name;
        EXPECT_LT(hi, 255) << name;
        EXPECT_LE(std::abs(s.front() - 128), 2) << name;
        EXPECT_LE(std::abs(s.back() - 128), 2) << name;
    }
}

TEST(AssetsTest, SoundsAreHeardWithinTenDecibelsOfEachOther) {
    // As the game loads them: each file at its catalogue volume (the splat is
    // played 9 dB down), so a quiet sound is not buried under a loud one.
    audiotest::StartHeadless();
    fs::current_path(kData);
    LoadAudio();
    fs::current_path("/");
    double quietest = 0, loudest = -100;
    int loaded = 0;
    for (SoundId id = 0; id < kSoundSlots; ++id) {
        plat::SoundBuffer* buffer = soundBank[id].buffer;
        if (!buffer) continue;
        ++loaded;
        uint8_t* samples = nullptr;
        int32_t length = 0;
        ASSERT_TRUE(plat::LockSoundBuffer(buffer, &samples, &length));
        double sum = 0;
        for (int32_t i = 0; i < length; ++i) sum += (samples[i] - 128.0) * (samples[i] - 128.0);
        plat::UnlockSoundBuffer(buffer);
        double heard = 10 * std::log10(sum / length / (128.0 * 128.0)) + plat::SoundBufferVolume(buffer) / 100.0;
        // Loud enough to be heard over the others, and far enough under full
        // scale that several at once leave the mix room.
        EXPECT_GE(heard, -25.0) << "sound " << id;
        EXPECT_LE(heard, -12.0) << "sound " << id;
        quietest = std::min(quietest, heard);
        loudest = std::max(loudest, heard);
    }
    EXPECT_EQ(loaded, 31);
    EXPECT_LE(loudest - quietest, 10.0) << "quietest " << quietest << " dB, loudest " << loudest << " dB";
}

namespace {
// Reads a Standard MIDI file: its length in seconds from the tempo map, the
// end tick of every track, and the channels that sound notes.
struct Smf {
    bool ok = false;
    int format = -1, ppq = 0;
    std::vector<uint32_t> trackEnds;
    std::map<uint32_t, uint32_t> tempo;  // tick -> microseconds per quarter
    std::vector<int> noteChannels = std::vector<int>(16, 0);
    double Seconds(uint32_t tick) const {
        double t = 0;
        uint32_t at = 0, us = 500000;
        for (auto [tk, v] : tempo) {
            if (tk >= tick) break;
            t += double(tk - at) * us / ppq / 1e6;
            at = tk;
            us = v;
        }
        return t + double(tick - at) * us / ppq / 1e6;
    }
};

Smf ParseSmf(const std::vector<uint8_t>& b) {
    Smf m;
    size_t p = 0;
    auto u32 = [&](size_t i) { return uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3]; };
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || u32(4) != 6) return m;
    m.format = b[8] << 8 | b[9];
    int tracks = b[10] << 8 | b[11];
    m.ppq = b[12] << 8 | b[13];
    if (m.ppq <= 0 || (m.ppq & 0x8000)) return m;
    p = 14;
    for (int t = 0; t < tracks; ++t) {
        if (p + 8 > b.size() || std::string(b.begin() + (std::ptrdiff_t)p, b.begin() + (std::ptrdiff_t)p + 4) != "MTrk")
            return m;
        size_t end = p + 8 + u32(p + 4);
        if (end > b.size()) return m;
        p += 8;
        uint32_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        auto var = [&]() {
            uint32_t v = 0;
            while (p < end) {
                uint8_t c = b[p++];
                v = v << 7 | (c & 0x7F);
                if (!(c & 0x80)) break;
            }
            return v;
        };
        while (p < end && !ended) {
            tick += var();
            if (p >= end) return m;
            uint8_t c = b[p];
            if (c & 0x80) status = b[p++];
            if (status == 0xFF) {
                uint8_t type = b[p++];
                uint32_t len = var();
                if (type == 0x51 && len == 3) m.tempo[tick] = uint32_t(b[p]) << 16 | uint32_t(b[p + 1]) << 8 | b[p + 2];
                if (type == 0x2F) ended = true;
                p += len;
            } else if (status == 0xF0 || status == 0xF7) {
                p += var();
            } else {
                int hi = status & 0xF0;
                int data = (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
                if (hi == 0x90 && p + 1 < end && b[p + 1] > 0) m.noteChannels[status & 0x0F] = 1;
                p += (size_t)data;
            }
        }
        if (!ended || p != end) return m;
        m.trackEnds.push_back(tick);
    }
    m.ok = p == b.size();
    return m;
}
}  // namespace

TEST(AssetsTest, SongsAreStandardMidiFilesOfTheirLengths) {
    struct Expect {
        const char* file;
        double minS, maxS;
        bool loops, drums;
    };
    const Expect songs[] = {
        {"mc000.dat", 30, 120, true, true},    // title, loops
        {"mc001.dat", 45, 180, true, true},    // game, loops
        {"mc002.dat", 5, 13.99, false, false},  // game over, played once while the statistics appear
        {"mc003.dat", 1.5, 2.5, false, false},  // landing sting, cut at 2000 ms
    };
    for (const Expect& e : songs) {
        Smf m = ParseSmf(Bytes(kData / "music" / e.file));
        ASSERT_TRUE(m.ok) << e.file;
        EXPECT_TRUE(m.format == 0 || m.format == 1) << e.file;
        ASSERT_FALSE(m.trackEnds.empty()) << e.file;
        uint32_t end = *std::max_element(m.trackEnds.begin(), m.trackEnds.end());
        double s = m.Seconds(end);
        EXPECT_GE(s, e.minS) << e.file;
        EXPECT_LE(s, e.maxS) << e.file;
        if (e.loops) {
            // Every track ends on the same whole bar, so the repeat has no gap or stumble.
            for (uint32_t t : m.trackEnds) EXPECT_EQ(t, end) << e.file;
            EXPECT_EQ(end % (4u * (unsigned)m.ppq), 0u) << e.file;
        }
        if (e.drums) {
            EXPECT_TRUE(m.noteChannels[9]) << e.file << " has no drums on channel 10";
        }
        int melodic = 0;
        for (int ch = 0; ch < 16; ++ch) melodic += ch != 9 && m.noteChannels[(size_t)ch];
        EXPECT_GE(melodic, 2) << e.file;
    }
}

TEST(AssetsTest, GeneratorGivesTheSameBytesEveryRun) {
    fs::path a = FreshDir("a"), b = FreshDir("b");
    ASSERT_EQ(Shell("\"" + Generator().string() + "\" \"" + a.string() + "\""), 0);
    ASSERT_EQ(Shell("\"" + Generator().string() + "\" \"" + b.string() + "\""), 0);
    int files = 0;
    for (const char* sub : {"gfx", "sfx", "music"})
        for (const auto& entry : fs::directory_iterator(a / sub)) {
            fs::path rel = fs::path(sub) / entry.path().filename();
            EXPECT_EQ(Bytes(a / rel), Bytes(b / rel)) << rel;
            EXPECT_EQ(Bytes(a / rel), Bytes(kData / rel)) << rel << " differs from the build's data folder";
            ++files;
        }
    EXPECT_EQ(files, 3 + 31 + 4);
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(AssetsTest, ContactSheetShowsTheSprites) {
    fs::path dir = FreshDir("sheet");
    fs::create_directories(dir);
    fs::path out = dir / "contact.bmp";
    ASSERT_EQ(Shell("\"" + Generator().string() + "\" --contact-sheet \"" + out.string() + "\""), 0);
    Picture p = ReadBmp(out);
    EXPECT_GE(p.width, 640);
    EXPECT_GE(p.height, 480);
    fs::remove_all(dir);
    EXPECT_NE(Shell("\"" + Generator().string() + "\" --contact-sheet /nonexistent-folder/x.bmp 2>/dev/null"), 0);
}
