/*
 * Builds plans for the game's child process and runs them with a script, and also writes input
 * scripts and compares dump files. The run that keeps chosen fields only sets them on the plan and
 * hands it to the full run, which puts its own script and dump mode over whatever the plan held.
 * The sweep and the comparison start no game: they work on text and files.
 */
#include "headless_run.h"

#include <fstream>

namespace fs = std::filesystem;

ChildSpec InFolder(const fs::path& dir, std::vector<std::string> args) {
    ChildSpec plan;
    plan.dir = dir;
    plan.args = std::move(args);
    return plan;
}

ChildResult RunHeadless(const std::string& script, ChildSpec plan) {
    plan.script = script;
    plan.dumps = Dumps::All;
    return RunGameChild(plan);
}

ChildResult RunHeadlessKeeping(const std::string& script, const std::vector<std::string>& fields, ChildSpec plan) {
    plan.dumpFields = fields;
    return RunHeadless(script, std::move(plan));
}

std::string SweepLines(int lastFrame, const std::vector<int>& rows, int dx, int release) {
    std::string s;
    // `rows` must not be empty: it is indexed at once, and its size is the modulus at each edge.
    int x = 320, y = 240;
    size_t row = 0;
    for (int f = 3; f <= lastFrame; ++f) {
        int nx = x + dx;
        // A step that would leave 20 to 620 is taken the other way instead. At x 620 with dx 20,
        // 640 is refused, so dx becomes -20 and the next x is 600, on the next row.
        if (nx > 620 || nx < 20) {
            dx = -dx;
            nx = x + dx;
            row = (row + 1) % rows.size();
        }
        s += "at " + std::to_string(f) + " move " + std::to_string(nx - x) + " " +
             std::to_string(rows[row] - y) + "\n";
        x = nx;
        y = rows[row];
        // With release 5 the right button goes down at frame 90 and up at 95. The remainder never
        // reaches 90, so `release` has to be below that.
        if (f % 90 == 0) s += "at " + std::to_string(f) + " buttons LR\n";
        if (f % 90 == release) s += "at " + std::to_string(f) + " buttons L\n";
    }
    return s;
}

std::string FirstDumpDifference(const fs::path& first, const fs::path& second,
                                const DumpPairAdjuster& prepare) {
    std::ifstream a(first), b(second);
    if (!a || !b) return "cannot read " + (a ? second : first).string();
    std::string lineA, lineB;
    for (int n = 1;; ++n) {
        const bool moreA = bool(std::getline(a, lineA)), moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB) return "";
        if (moreA != moreB)
            return "dump line " + std::to_string(n) + " is missing in the " + (moreA ? "second" : "first");
        // Equal text needs no parsing, but `prepare` must see each pair. Lines of different text
        // may still be equal as JSON, say in spacing.
        if (lineA == lineB && !prepare) continue;
        nlohmann::json dumpA = nlohmann::json::parse(lineA), dumpB = nlohmann::json::parse(lineB);
        if (prepare) prepare(dumpA, dumpB);
        if (dumpA != dumpB)
            return "dump line " + std::to_string(n) + " (frame " + dumpA["frame"].dump() +
                   ") differs: " + nlohmann::json::diff(dumpA, dumpB).dump();
    }
}
