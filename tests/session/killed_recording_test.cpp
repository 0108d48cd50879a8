// A recording whose game was killed, or whose file was cut short, still
// replays every whole frame it holds, and says that it ends early.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

// Breaks recordings, by SIGKILL or by cutting their text, and replays what is left. The first two
// tests read from the replay's closing dump how many frames it played, run the same generated
// script for just that many frames, and require equal dumps. So the script generators must give a
// frame the same input whatever length is asked for. A third test plays a cut recording in the
// window, and a table of short texts fixes which endings are forgiven and which are refused with
// exit code 2.
const char kMarker[] = "# Lopstrike recording: replay with lopstrike --headless --script FILE\n";

// The frame count a replay ran to: its closing dump's frame.
int FramesRun(const ChildResult& r) { return r.dumps.empty() ? 0 : r.last()["frame"].get<int>(); }

// The highest frame named in an "at" line that follows a newline, or 0. Taking the highest guards
// against a number cut short: "at 12" left over from "at 120" loses to an earlier 119.
int LastAtFrame(const std::string& text) {
    int last = 0;
    for (size_t at = text.find("\nat "); at != std::string::npos; at = text.find("\nat ", at + 1))
        last = std::max(last, std::atoi(text.c_str() + at + 4));
    return last;
}

// Holds a function and not a finished text, because the test calls it twice: with a length no run
// should reach, and with the frame count the replay turned out to have.
struct Session {
    std::string (*script)(int frames);
    const char* name;
};

// Apart from the count at the end, a longer script may only add lines to a shorter one, or the
// comparison run would differ. 120 frames give dumps at 50 and 100, then "frames 120".
std::string Autoplayed(int frames) {
    std::string s = "seed 21\nautoplay\n";
    for (int f = 50; f <= frames; f += 50) s += "at " + std::to_string(f) + " dump\n";
    return s + "frames " + std::to_string(frames) + "\n";
}

// Most frames of a quiet session have nothing to record.
std::string Quiet(int frames) {
    std::string s = "seed 8\nat 3 move 5 5\n";
    for (int f = 1000; f <= frames; f += 1000) s += "at " + std::to_string(f) + " dump\n";
    return s + "frames " + std::to_string(frames) + "\n";
}

TEST(KilledRecording, EveryRunKilledAtRandomReplaysTheFramesItPlayed) {
    const Session sessions[] = {{Autoplayed, "autoplay"}, {Quiet, "quiet"}};
    std::mt19937 random(20240607);
    for (const Session& session : sessions) {
        const std::string script = session.script(2000000);  // far more than it lives for
        for (int round = 0; round < 4; ++round) {
            const fs::path dir = MakeTempDir("killed");
            WriteFile(dir / "script.txt", script);
            ChildSpec run;
            run.args = {"--headless", "--script", (dir / "script.txt").string(), "--record",
                        (dir / "rec.txt").string(), "--dump", (dir / "dump.jsonl").string()};
            run.workDir = dir;
            run.timeoutSeconds = 60;
            GameChild game;
            game.Start(run);
            // Once it plays (frame 1 wrote the seed), it is killed at any moment.
            for (int wait = 0; wait < 3000 && ReadFile(dir / "rec.txt").find("\nseed ") == std::string::npos; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int delay = std::uniform_int_distribution<int>(0, 400)(random);
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            game.Signal(SIGKILL);
            ChildResult killed = game.Finish();
            const std::string where = std::string(session.name) + ", killed " + std::to_string(delay) + " ms in";
            ASSERT_EQ(killed.exitCode, 128 + SIGKILL) << where << ": it ended by itself\n" << killed.output;

            const std::string recording = ReadFile(dir / "rec.txt");
            ChildResult replay = RunHeadless(recording);
            ASSERT_EQ(replay.exitCode, 0) << where << "\n" << replay.output;
            const int frames = FramesRun(replay);
            // The last frame named may have lost some of its lines, so the replay may stop one
            // frame before it.
            EXPECT_GE(frames, LastAtFrame(recording) - 1) << where;
            // Every frame dumped was recorded first, the quiet ones too.
            const std::string dumped = ReadFile(dir / "dump.jsonl");
            // The newline in the pattern passes over a dump on the file's first line. The 10
            // characters skipped below are the pattern itself; a number cut by the kill reads
            // smaller, which only weakens the check.
            const size_t lastDump = dumped.rfind("\n{\"frame\":");
            if (lastDump != std::string::npos) {
                EXPECT_GE(frames, std::atoi(dumped.c_str() + lastDump + 10)) << where;
            }
            // The closing count is binding only if its newline was written too, since without it
            // digits may be missing.
            const size_t count = recording.rfind("\nframes ");
            if (count != std::string::npos && recording.back() == '\n') {
                EXPECT_EQ(frames, std::atoi(recording.c_str() + count + 8)) << where;
            }
            ChildResult played = RunHeadless(session.script(frames));
            ASSERT_EQ(played.exitCode, 0) << played.output;
            EXPECT_EQ(replay.dumps, played.dumps) << where << ", " << frames << " frames";
        }
    }
}

// A session like a live one: the clock moves unevenly, read once to three
// times a frame, and the mouse moves in most frames.
std::string LiveLike(int frames) {
    std::string s = "seed 77\nat 3 buttons L\nat 4 buttons -\nat 60 buttons R\nat 61 buttons L\nat 90 buttons -\n";
    uint32_t tick = 52000;
    for (int f = 1; f <= frames; ++f) {
        // Steps of 15 to 27 ms: frame 1 adds 15 + 7919 % 13 = 17 and reads 52017. The second value
        // below is 2 ms later, still short of the next step, so the clock never runs backwards.
        tick += 15 + uint32_t((f * 7919) % 13);
        s += "at " + std::to_string(f) + " ticks " + std::to_string(tick);
        if (f % 4 == 0) s += " " + std::to_string(tick + 2);
        s += "\n";
        if (f % 3) s += "at " + std::to_string(f) + " move " + std::to_string(f % 9 - 4) + " " +
                        std::to_string(f % 7 - 3) + "\n";
        if (f % 7 == 0) s += "at " + std::to_string(f) + " dump\n";
    }
    return s + "frames " + std::to_string(frames) + "\n";
}

// The last frame all of whose lines come before `cut` in a recording.
int LastWholeFrameBefore(const std::string& recording, size_t cut) {
    int whole = 0, partial = 0;
    for (size_t at = 0; at < recording.size();) {
        // The text must end in a newline: otherwise find returns npos, the sum wraps to 0 and the
        // walk starts again from the top.
        const size_t end = recording.find('\n', at) + 1;
        if (recording.compare(at, 3, "at ") == 0) {
            const int frame = std::atoi(recording.c_str() + at + 3);
            // A line that starts exactly at the cut counts as neither, so a cut between two lines
            // of frame 120 still gives 120.
            if (end <= cut) whole = frame;
            else if (at < cut) partial = frame;
        }
        at = end;
    }
    // A frame can have several lines. If one line of frame 120 is whole and its next is broken,
    // both numbers are 120 and the answer is 119; if the break is in the first line of 121, it is
    // 120.
    return partial == whole ? whole - 1 : whole;
}

TEST(CutRecording, EveryCutPlaysTheWholeFramesBeforeItAndSaysSo) {
    const std::string script = LiveLike(240);
    const fs::path path = MakeTempDir("cut") / "rec.txt";
    ChildSpec options;
    options.args = {"--record", path.string()};
    ASSERT_EQ(RunHeadless(script, options).exitCode, 0);
    const std::string recording = ReadFile(path);
    ASSERT_EQ(recording.substr(recording.size() - 11), "frames 240\n");

    // Every place in the last lines, and places all through the file.
    std::vector<size_t> cuts;
    // These are 80 cuts, the last of which drops nothing but the final newline.
    for (size_t c = recording.size() - 80; c < recording.size(); ++c) cuts.push_back(c);
    // The 12 random cuts start at character 400, because a recording cut before its first frame is
    // whole is refused with exit code 2.
    std::mt19937 random(5);
    for (int i = 0; i < 12; ++i)
        cuts.push_back(std::uniform_int_distribution<size_t>(400, recording.size() - 80)(random));
    // Fills the list up to 110, which makes 18 neighbouring cuts, from just before the newline
    // ahead of frame 120 into its first line.
    for (size_t at = recording.find("\nat 120 "); cuts.size() < 110; ++at) cuts.push_back(at);

    std::map<int, ChildResult> played;
    for (size_t cut : cuts) {
        const std::string text = recording.substr(0, cut);
        ChildResult replay = RunHeadless(text);
        const std::string where = "cut at " + std::to_string(cut) + " of " + std::to_string(recording.size()) +
                                  ", after \"" + text.substr(text.size() > 30 ? text.size() - 30 : 0) + "\"";
        ASSERT_EQ(replay.exitCode, 0) << where << "\n" << replay.output;
        EXPECT_NE(replay.output.find("the recording ends early"), std::string::npos) << where << replay.output;
        const int frames = FramesRun(replay);
        const int whole = LastWholeFrameBefore(recording, cut);
        // No frame that lost a line may be played. One fewer is allowed, because after a cut
        // between lines the replay cannot tell whether the last frame named had more.
        EXPECT_LE(frames, whole) << where;
        EXPECT_GE(frames, whole - 1) << where;
        if (!played.count(frames)) played[frames] = RunHeadless(LiveLike(frames));
        ASSERT_EQ(replay.dumps, played[frames].dumps) << where << ", " << frames << " frames";
    }
}

TEST(CutRecording, AReplayInTheWindowOfACutRecordingPlaysItsWholeFrames) {
    const fs::path dir = MakeTempDir("cut-window");
    ChildSpec options;
    options.args = {"--record", (dir / "full.txt").string()};
    ASSERT_EQ(RunHeadless(LiveLike(40), options).exitCode, 0);
    const std::string recording = ReadFile(dir / "full.txt");
    // Frame 29 has a move line since 29 % 3 is 2. The cut leaves "at 29 " without its command, so
    // 28 is the last whole frame.
    const size_t line = recording.find("\nat 29 move");
    ASSERT_NE(line, std::string::npos) << recording;
    WriteFile(dir / "cut.txt", recording.substr(0, line + 7));  // "...\nat 29 "
    ChildSpec run;
    run.args = {"--replay", (dir / "cut.txt").string(), "--dump", (dir / "dump.jsonl").string()};
    run.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    ChildResult r = RunGameChild(run);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("the recording ends early: line "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("it plays frames 1 to 28"), std::string::npos) << r.output;
    const std::string dump = ReadFile(dir / "dump.jsonl");
    EXPECT_EQ(dump.substr(dump.rfind("{\"frame\":"), 12), "{\"frame\":28,");
}

TEST(CutRecording, OnlyARecordingMayEndEarly) {
    struct Case {
        const char* name;
        std::string text;
        int exitCode;
        const char* says;  // in the output
    };
    const std::string marker = kMarker;
    const Case cases[] = {
        {"a script without a newline at its end", "at 2 dump\nat 3 bogus", 2, "line 2: unknown frame command"},
        {"a script ending in a cut-looking line", "seed 3\nat 2 dump\nat 4 move 1", 2, "line 3: expects"},
        {"a recording with a malformed line before its last", marker + "seed 3\nat 2 bogus\nat 4 dump\nframes 5\n", 2,
         "line 3: unknown frame"},
        // A write broken halfway over the old count: new text, then the old count's end.
        {"a recording whose last line is a mix", marker + "seed 3\nat 2 dump\nat 7 s 6\n", 0,
         "line 4 is cut; it plays frames 1 to 6"},
        {"a recording of start-up only", marker + "clock 1000\nstep 16\n", 2, "before its first frame is whole"},
        {"a recording cut in frame 1", marker + "seed 3\nat 1 ticks 10", 2, "before its first frame is whole"},
        {"a script whose last line has no newline", "at 2 dump\nframes 3", 0, nullptr},
        {"a recording whose count is cut", marker + "seed 3\nat 2 dump\nframes 3", 0, "line 4 is cut; it plays frames 1 to 3"},
        {"a recording without its count", marker + "seed 3\nat 2 dump\nat 5 move 1 1\n", 0,
         "it has no frames line; it plays frames 1 to 4"},
    };
    for (const Case& c : cases) {
        ChildResult r = RunHeadless(c.text);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.output;
        if (c.says) {
            EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
        } else {
            EXPECT_EQ(r.output.find("ends early"), std::string::npos) << c.name << ": " << r.output;
        }
    }
}

}  // namespace
