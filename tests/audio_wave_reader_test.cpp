/*
 * Writes byte strings to a temporary file, runs ReadWaveFile on it and checks the result code, the
 * header fields and the samples. ReadBytes carries every case but the missing file, and Chunk,
 * Riff and the other fixtures build the bytes so that single fields can be overwritten at known
 * offsets. The cases go from layouts that must load, through single defects that must give -1, to
 * every possible truncation and to random header damage. The last test counts open descriptors
 * around repeated successes and failures.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <random>

#include "audio/wave_reader.h"
#include "audio_fixtures.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

struct Read {
    int32_t result;
    WaveInfo info;
    std::vector<uint8_t> samples;
};

// All calls share one file, which is rewritten each time. The info fields start at -7, so a value
// the reader never stored cannot pass for a real one.
Read ReadBytes(const std::string& bytes) {
    static fs::path dir = MakeTempDir("wave");
    fs::path file = dir / "sound.dat";
    WriteFile(file, bytes);
    Read r{0, {-7, -7}, {}};
    r.result = ReadWaveFile(file.c_str(), &r.info, &r.samples);
    return r;
}

// The count includes the dot entries and the descriptor opendir itself holds. These are the same
// in each call, so only the difference between two counts means anything.
int OpenFiles() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir)) ++count;
    closedir(dir);
    return count;
}

}  // namespace

TEST(WaveReader, AcceptsWellFormedLayouts) {
    const std::string fmt16 = Chunk("fmt ", FormatBody(1, 22050, false));
    // An odd sample count brings the pad byte into play. The last case keeps 12 + 24 + 8 + 101 =
    // 145 bytes, ending on the final sample, and then declares a form length of 137.
    const std::string data = Chunk("data", Samples(101));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"16-byte format chunk", Riff(fmt16 + data)},
        {"18-byte format chunk", Riff(Chunk("fmt ", FormatBody(1, 22050, true)) + data)},
        {"chunks between format and data",
         Riff(fmt16 + Chunk("LIST", "INFOsome text") + Chunk("fact", "odd") + data)},
        {"another RIFF form before the WAVE", Chunk("RIFF", "AVI xxxx") + Riff(fmt16 + data)},
        {"format chunk under another name", Riff(Chunk("junk", FormatBody(1, 22050, false)) + data)},
        {"odd data chunk without its pad byte at the end",
         Riff(fmt16 + Chunk("data", Samples(101))).substr(0, 12 + 24 + 8 + 101)},
    };
    // The last case must say its form ends where the file does.
    cases[5].bytes.replace(4, 4, Le32(uint32_t(cases[5].bytes.size() - 8)));
    const std::string samples = Samples(101);
    for (const Case& c : cases) {
        Read r = ReadBytes(c.bytes);
        ASSERT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.info.fileSampleRate, 22050) << c.name;
        EXPECT_EQ(r.info.byteCount, 101) << c.name;
        EXPECT_EQ(r.samples, std::vector<uint8_t>(samples.begin(), samples.end())) << c.name;
    }
}

TEST(WaveReader, RefusesBrokenFiles) {
    const std::string fmt = Chunk("fmt ", FormatBody(1, 11025, false));
    const std::string data = Chunk("data", Samples(64));
    std::string hugeData = Riff(fmt + data);
    // Offset 40 is the data chunk's length field. Its body starts at 44, and 44 + 0xFFFFFFF0 wraps
    // to 28 in 32 bits, which would look like an end inside the file.
    hugeData.replace(12 + 24 + 4, 4, Le32(0xFFFFFFF0u));
    std::string hugeForm = Riff(fmt + data);
    hugeForm.replace(4, 4, Le32(0xFFFFFFFFu));
    std::string hugeMiddle = Riff(fmt + Chunk("LIST", "abcd") + data);
    // A skip computed in 32 bits would go from 44 back to 42, into this chunk's own header.
    hugeMiddle.replace(12 + 24 + 4, 4, Le32(0xFFFFFFFEu));
    std::string dataPastForm = Riff(fmt + data);
    // The form ends at 8 + 46 = 54, which leaves room for 10 of the 64 sample bytes although the
    // file holds them all.
    dataPastForm.replace(4, 4, Le32(uint32_t(4 + 24 + 8 + 10)));
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = char(random());

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not a RIFF file", noise},
        {"RIFF form of another type", Chunk("RIFF", "AVI " + fmt + data)},
        {"non-PCM format tag", Riff(Chunk("fmt ", FormatBody(3, 11025, false)) + data)},
        {"list chunk before the format chunk", Riff(Chunk("LIST", "INFOabcdefghijklmnop") + fmt + data)},
        {"no data chunk", Riff(fmt + Chunk("LIST", "abcd"))},
        {"format chunk with nothing after it", Riff(fmt)},
        {"data length near 2^32", hugeData},
        {"form length near 2^32", hugeForm},
        {"skipped chunk length near 2^32", hugeMiddle},
        {"data chunk running past its form", dataPastForm},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadBytes(c.bytes).result, -1) << c.name;
}

TEST(WaveReader, ListChunkFirstLoadsOnlyWhenItStartsLikePcm) {
    // The first chunk is the format whatever its name: what counts is its tag.
    std::string looksPcm = Le16(1) + std::string(16, 'x');
    // Only the first two bytes make a valid format here; the rest is filler. The refused list
    // chunk above starts with "IN", which reads as tag 0x4E49 instead of 1.
    Read r = ReadBytes(Riff(Chunk("LIST", looksPcm) + Chunk("data", Samples(8))));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.info.byteCount, 8);
}

// The sample count is even, so the last byte is a sample and not padding. With an odd count the
// longest cut would lose only the pad byte and still load.
TEST(WaveReader, EveryTruncationIsRefused) {
    const std::string whole = Riff(Chunk("fmt ", FormatBody(1, 11025, true)) + Chunk("LIST", "ab") +
                                   Chunk("data", Samples(40)));
    // The uncut file has to load first, or the refusals below would prove nothing about the cuts.
    ASSERT_EQ(ReadBytes(whole).result, 0);
    for (size_t keep = 0; keep < whole.size(); ++keep)
        EXPECT_EQ(ReadBytes(whole.substr(0, keep)).result, -1) << "cut at " << keep;
}

TEST(WaveReader, DamagedHeadersNeverReadPastTheFile) {
    // Whatever the damage, a success holds exactly the declared samples and
    // never more than the file has.
    const std::string whole = Wave(300, 16000, true);
    std::mt19937 random(1234);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = whole;
        int hits = 1 + int(random() % 4);
        for (int h = 0; h < hits; ++h) bytes[random() % 64] = char(random());
        Read r = ReadBytes(bytes);
        // Refusing a damaged file is a correct outcome, so only the successes are examined.
        if (r.result != 0) continue;
        ++loaded;
        ASSERT_EQ(r.samples.size(), size_t(r.info.byteCount));
        ASSERT_LE(size_t(r.info.byteCount), bytes.size());
    }
    // Without one success the size checks above would never have run.
    EXPECT_GT(loaded, 0);
}

TEST(WaveReader, MissingFileAndFailuresLeaveNoFileOpen) {
    WaveInfo info{};
    std::vector<uint8_t> samples;
    EXPECT_EQ(ReadWaveFile("/nonexistent/sound.dat", &info, &samples), -1);
    // One read before the baseline creates the static directory, so that first-use work stays out
    // of the comparison.
    ReadBytes(Wave(10));
    int before = OpenFiles();
    // The three reads cover a refused format tag, a file cut at 30 bytes and a success. A
    // descriptor lost on any of these paths would add 50 to the count.
    for (int i = 0; i < 50; ++i) {
        ReadBytes(Riff(Chunk("fmt ", FormatBody(2, 11025, false)) + Chunk("data", "abcd")));
        ReadBytes(Wave(10).substr(0, 30));
        ReadBytes(Wave(10));
    }
    EXPECT_EQ(OpenFiles(), before);
}
