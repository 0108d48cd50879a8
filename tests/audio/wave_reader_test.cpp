/*
 * Builds small wave files byte by byte, most of them sound at first and then cut or patched at
 * known offsets, and checks what ReadWaveFile makes of them. Most tests go through ReadBytes,
 * which writes the bytes to a file and returns the result with the filled-in info and samples; the
 * rest call the reader on paths of their own. A file that loads gives 0, a length in byteCount and
 * the samples really present in storedCount, while a refused one gives -1. Other tests cover the
 * size limit, random damage, special files and descriptors left open.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "audio/wave_reader.h"
#include "audio_fixtures.h"
#include "headless_run.h"
#include "platform/sound_device.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

struct Read {
    int32_t result;
    WaveInfo info;
    std::vector<uint8_t> samples;
};

// The folder is static, so all calls share one file and overwrite it; thousands of rounds leave
// one file behind, and a path must not be kept for a later read. The info starts at -7, a value no
// test expects, so a field the reader leaves unset on success shows up in the comparisons.
Read ReadBytes(const std::string& bytes) {
    static fs::path dir = MakeTempDir("wave");
    fs::path file = dir / "sound.dat";
    WriteFile(file, bytes);
    Read r{0, {-7, -7, -7}, {}};
    r.result = ReadWaveFile(file.c_str(), &r.info, &r.samples);
    return r;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The most samples one sound may have. The tests take it from the sound device's own limit, so the
// boundary cases move with it.
constexpr size_t kMaxSamples = size_t(plat::kSoundBufferMaxBytes);

// Counts the entries of the process's descriptor folder. The total also holds "." and ".." and the
// descriptor opendir itself uses, so it means something only when compared with another call's.
int OpenFiles() {
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (readdir(dir)) ++count;
    closedir(dir);
    return count;
}

}  // namespace

// The offsets here and below come from the layout: 12 bytes of RIFF header and form type, 24 of a
// format chunk with a 16-byte body, 8 of data header, then the samples. Cutting at 12 + 24 + 8 +
// 101 = 145 therefore drops just the pad byte of the 146-byte file.
TEST(WaveReader, AcceptsWellFormedLayouts) {
    const std::string fmt16 = Chunk("fmt ", FormatBody(1, 22050, false));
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
        {"odd data chunk with its pad byte, then another chunk",
         Riff(fmt16 + Chunk("fact", "abcd") + Chunk("data", Samples(101)) + Chunk("LIST", "INFOx"))},
    };
    // The last case must say its form ends where the file does.
    cases[5].bytes.replace(4, 4, Le32(uint32_t(cases[5].bytes.size() - 8)));
    // The odd count of 101 makes Chunk add a pad byte, which must show up neither in the lengths
    // nor in the samples.
    const std::string samples = Samples(101);
    for (const Case& c : cases) {
        Read r = ReadBytes(c.bytes);
        ASSERT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.info.fileSampleRate, 22050) << c.name;
        EXPECT_EQ(r.info.byteCount, 101) << c.name;
        EXPECT_EQ(r.info.storedCount, 101) << c.name;
        EXPECT_EQ(r.samples, std::vector<uint8_t>(samples.begin(), samples.end())) << c.name;
    }
}

// Each case has one thing wrong, and only the result is checked. The LIST chunk put first is
// refused because its body starts with "IN", which is not the PCM tag 1.
TEST(WaveReader, RefusesBrokenFiles) {
    const std::string fmt = Chunk("fmt ", FormatBody(1, 11025, false));
    const std::string data = Chunk("data", Samples(64));
    std::string hugeMiddle = Riff(fmt + Chunk("LIST", "abcd") + data);
    // Offset 40 is the LIST chunk's length. Its body starts at 44, and 44 + 0xFFFFFFFE wraps to 42
    // in 32 bits, so a reader adding that way would step back into the file instead of past its
    // end.
    hugeMiddle.replace(12 + 24 + 4, 4, Le32(0xFFFFFFFEu));
    std::string dataAfterForm = Riff(fmt + Chunk("LIST", "abcd") + data);
    dataAfterForm.replace(4, 4, Le32(uint32_t(4 + 24 + 12)));  // the form ends before the data header
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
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
        {"skipped chunk length near 2^32", hugeMiddle},
        {"data header outside the form", dataAfterForm},
        {"data header cut", Riff(fmt + data).substr(0, 12 + 24 + 6)},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadBytes(c.bytes).result, -1) << c.name;
}

// A sound lasts as long as its header says: what the file lacks is silence,
// which is counted, not stored.
TEST(WaveReader, KeepsTheDeclaredLengthsTheFileDoesNotHold) {
    const std::string fmt = Chunk("fmt ", FormatBody(1, 16000, false));
    const std::string whole = Riff(fmt + Chunk("data", Samples(400)));
    std::string pipeSizes = whole;  // as tools writing to a pipe leave them
    pipeSizes.replace(4, 4, Le32(0xFFFFFFFFu));
    // There is no chunk between format and data here, so offset 40 is the data chunk's length.
    pipeSizes.replace(12 + 24 + 4, 4, Le32(0xFFFFFFFFu));
    std::string formPastTheEnd = whole;
    formPastTheEnd.replace(4, 4, Le32(uint32_t(whole.size() + 5000)));
    std::string dataPastItsForm = whole;
    // The form now claims 46 bytes and so ends at offset 54, ten samples into the data. All 400
    // are still expected: the data chunk's own length counts, not the form's.
    dataPastItsForm.replace(4, 4, Le32(uint32_t(4 + 24 + 8 + 10)));
    std::string hugeDataCut = whole.substr(0, whole.size() - 150);
    // Of the 444 bytes 294 are left, 44 of them headers, so 250 samples remain. The declared size
    // is above the limit and cannot be a length, so the sound lasts as long as the samples
    // present.
    hugeDataCut.replace(12 + 24 + 4, 4, Le32(0xFFFFFFF0u));
    std::string megabytesDeclared = whole.substr(0, 12 + 24 + 8 + 64);
    // Exactly the limit is still a believable length, so it is kept although only 64 samples
    // follow.
    megabytesDeclared.replace(12 + 24 + 4, 4, Le32(uint32_t(kMaxSamples)));
    const std::vector<uint8_t> all = Bytes(Samples(400));

    struct Case {
        const char* name;
        std::string bytes;
        int32_t length;                // as the sound lasts
        std::vector<uint8_t> samples;  // as the file holds them
    } cases[] = {
        {"data chunk cut short", whole.substr(0, 12 + 24 + 8 + 100), 400, Bytes(Samples(100))},
        {"data chunk cut to its header", whole.substr(0, 12 + 24 + 8), 400, {}},
        {"64 bytes declaring 16 MiB", megabytesDeclared, int32_t(kMaxSamples), Bytes(Samples(64))},
        {"RIFF and data sizes of 0xFFFFFFFF", pipeSizes, 400, all},
        {"RIFF size past the end of the file", formPastTheEnd, 400, all},
        {"data chunk running past its form", dataPastItsForm, 400, all},
        {"data size no sound needs, file cut", hugeDataCut, 250, Bytes(Samples(250))},
    };
    for (const Case& c : cases) {
        Read r = ReadBytes(c.bytes);
        ASSERT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.info.fileSampleRate, 16000) << c.name;
        EXPECT_EQ(r.info.byteCount, c.length) << c.name;
        EXPECT_EQ(r.info.storedCount, int32_t(c.samples.size())) << c.name;
        EXPECT_EQ(r.samples, c.samples) << c.name;
        // Capacity is checked because size alone would not show a buffer reserved for the declared
        // length. The 64 bytes of slack leave room for a small over-allocation.
        EXPECT_LE(r.samples.capacity(), c.samples.size() + 64) << c.name << ": the silence is not stored";
    }
}

// Tests both sides of the limit: exactly kMaxSamples loads, one more is refused, and so is a file
// of unknown declared size that really holds 200 MiB.
TEST(WaveReader, ASoundLongerThanTheBankTakesIsRefusedUnread) {
    static const fs::path dir = MakeTempDir("wave-long");
    // Sparse files: the length is there, the disk is not used.
    auto write = [&](const char* name, uint32_t declared, uint64_t present) {
        const fs::path path = dir / name;
        // The form's size is the data plus 36: 4 for "WAVE", 24 for the format chunk and 8 for the
        // data header.
        const uint32_t form = present + 36 > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(present + 36);
        WriteFile(path, "RIFF" + Le32(form) + "WAVE" + Chunk("fmt ", FormatBody(1, 11025, false)) + "data" +
                            Le32(declared));
        fs::resize_file(path, 12 + 24 + 8 + present);
        return path;
    };
    WaveInfo info{};
    std::vector<uint8_t> samples;
    EXPECT_EQ(ReadWaveFile(write("longest.dat", uint32_t(kMaxSamples), kMaxSamples).c_str(), &info, &samples), 0);
    EXPECT_EQ(info.byteCount, int32_t(kMaxSamples));
    EXPECT_EQ(samples.size(), kMaxSamples);
    // Swapping with an empty vector gives the storage back, which clear() would not. The capacity
    // check at the end can then show that neither refused file made the reader allocate.
    std::vector<uint8_t>().swap(samples);
    EXPECT_EQ(ReadWaveFile(write("longer.dat", uint32_t(kMaxSamples + 1), kMaxSamples + 1).c_str(), &info, &samples), -1);
    EXPECT_EQ(ReadWaveFile(write("piped.dat", 0xFFFFFFFFu, 200u << 20).c_str(), &info, &samples), -1);
    EXPECT_EQ(samples.capacity(), 0u);
}

TEST(WaveReader, ListChunkFirstLoadsOnlyWhenItStartsLikePcm) {
    // The first chunk is the format whatever its name: what counts is its tag.
    std::string looksPcm = Le16(1) + std::string(16, 'x');
    // After the tag the body is all 'x', so the channel count and the sample width both read as
    // 0x7878, and the chunk is accepted all the same.
    Read r = ReadBytes(Riff(Chunk("LIST", looksPcm) + Chunk("data", Samples(8))));
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.info.byteCount, 8);
}

TEST(WaveReader, EveryCutLoadsOnceTheDataHeaderIsIn) {
    const std::string whole = Riff(Chunk("fmt ", FormatBody(1, 11025, true)) + Chunk("LIST", "ab") +
                                   Chunk("data", Samples(40)));
    // The file is 12 + 26 + 10 + 8 + 40 = 96 bytes, so the samples start at 56. A cut at 55 is
    // refused, one at 56 loads with no samples, and one at 60 holds the first four; the length
    // stays 40 throughout.
    const size_t dataStart = whole.size() - 40;
    ASSERT_EQ(ReadBytes(whole).result, 0);
    for (size_t keep = 0; keep < whole.size(); ++keep) {
        Read r = ReadBytes(whole.substr(0, keep));
        if (keep < dataStart) {
            EXPECT_EQ(r.result, -1) << "cut at " << keep;
            continue;
        }
        ASSERT_EQ(r.result, 0) << "cut at " << keep;
        EXPECT_EQ(r.info.byteCount, 40) << "cut at " << keep;
        EXPECT_EQ(r.samples, Bytes(Samples(keep - dataStart))) << "cut at " << keep;
    }
}

TEST(WaveReader, DamagedHeadersNeverReadPastTheFile) {
    // Whatever the damage, a success holds the storedCount samples the file
    // has, never more than the sound lasts nor than the bank takes.
    const std::string whole = Wave(300, 16000, true);
    std::mt19937 random(1234);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = whole;
        int hits = 1 + int(random() % 4);
        // The headers take 46 bytes with the 18-byte format body, so hits in the first 64 reach
        // every header field and a few samples.
        for (int h = 0; h < hits; ++h) bytes[random() % 64] = char(random());
        Read r = ReadBytes(bytes);
        if (r.result != 0) continue;
        ++loaded;
        ASSERT_EQ(r.samples.size(), size_t(r.info.storedCount));
        ASSERT_LE(r.info.storedCount, r.info.byteCount);
        ASSERT_LE(size_t(r.info.byteCount), kMaxSamples);
        ASSERT_LE(r.samples.size(), bytes.size());
    }
    // Refused rounds skip the checks above, so without this a reader that refused everything would
    // pass.
    EXPECT_GT(loaded, 0);
}

TEST(WaveReader, APipeAFolderOrADeviceIsMissing) {
    const fs::path dir = MakeTempDir("wave-special");
    const fs::path fifo = dir / "fifo.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    WaveInfo info{};
    std::vector<uint8_t> samples;
    // A pipe with no writer would block a plain open for ever.
    bool blocked = false;
    EXPECT_EQ(ReadOfPipe(fifo, [&] { return ReadWaveFile(fifo.c_str(), &info, &samples); }, &blocked), -1);
    EXPECT_FALSE(blocked) << "the read waited on the pipe";
    EXPECT_EQ(ReadWaveFile(dir.c_str(), &info, &samples), -1);
    EXPECT_EQ(ReadWaveFile("/dev/zero", &info, &samples), -1);
}

TEST(WaveReader, MissingFileAndFailuresLeaveNoFileOpen) {
    WaveInfo info{};
    std::vector<uint8_t> samples;
    EXPECT_EQ(ReadWaveFile("/nonexistent/sound.dat", &info, &samples), -1);
    // One read before the count, so that anything a first call opens once and keeps is not taken
    // for a leak.
    ReadBytes(Wave(10));
    int before = OpenFiles();
    for (int i = 0; i < 50; ++i) {
        // Each round ends in three ways: refused for format tag 2, refused for a cut inside the
        // format body (bytes 20 to 35), and loaded. One descriptor lost per round would raise the
        // count by 50.
        ReadBytes(Riff(Chunk("fmt ", FormatBody(2, 11025, false)) + Chunk("data", "abcd")));
        ReadBytes(Wave(10).substr(0, 30));
        ReadBytes(Wave(10));
    }
    EXPECT_EQ(OpenFiles(), before);
}
