#include "headless_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// One folder per test process, removed with everything in it at exit.
struct TempRootDir {
    fs::path path;
    TempRootDir() {
        char pattern[] = "/tmp/lopstrike-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) throw std::runtime_error("mkdtemp failed");
        path = made;
    }
    ~TempRootDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

fs::path TempRoot() {
    static TempRootDir root;
    return root.path;
}

int counter = 0;

}  // namespace

const nlohmann::json& HeadlessResult::last() const {
    if (dumps.empty()) throw std::runtime_error("no dump at all\n" + output);
    return dumps.back();
}

const nlohmann::json& HeadlessResult::at(int frame) const {
    for (const auto& d : dumps)
        if (d.value("frame", -1) == frame) return d;
    throw std::runtime_error("no dump for frame " + std::to_string(frame) + "\n" + output);
}

fs::path MakeTempDir(const std::string& tag) {
    fs::path dir = TempRoot() / (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(dir);
    return dir;
}

fs::path CopyOfGameData(const std::string& tag) {
    fs::path dir = MakeTempDir(tag);
    for (const char* sub : {"gfx", "sfx", "music"}) {
        fs::path from = fs::path(LOPSTRIKE_DATA) / sub;
        if (fs::exists(from)) fs::copy(from, dir / sub, fs::copy_options::recursive);
    }
    return dir;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string SweepLines(int lastFrame, const std::vector<int>& rows, int dx, int release) {
    std::string s;
    int x = 320, y = 240;
    size_t row = 0;
    for (int f = 3; f <= lastFrame; ++f) {
        int nx = x + dx;
        if (nx > 620 || nx < 20) {
            dx = -dx;
            nx = x + dx;
            row = (row + 1) % rows.size();
        }
        s += "at " + std::to_string(f) + " move " + std::to_string(nx - x) + " " +
             std::to_string(rows[row] - y) + "\n";
        x = nx;
        y = rows[row];
        if (f % 90 == 0) s += "at " + std::to_string(f) + " buttons LR\n";
        if (f % 90 == release) s += "at " + std::to_string(f) + " buttons L\n";
    }
    return s;
}

namespace {

HeadlessResult Run(const std::string& script, const HeadlessOptions& options,
                   const std::vector<std::string>* fields) {
    fs::path work = MakeTempDir("run");
    fs::path dataDir = options.dataDir.empty() ? CopyOfGameData("data") : options.dataDir;
    fs::path scriptPath = work / "script.txt";
    fs::path dumpPath = work / "dump.jsonl";
    fs::path outPath = work / "output.txt";
    WriteFile(scriptPath, script);

    std::string command = "cd '" + dataDir.string() + "' && '" + LOPSTRIKE_BIN +
                          "' --headless --script '" + scriptPath.string() + "' --dump '" +
                          dumpPath.string() + "'";
    for (const auto& arg : options.extraArgs) command += " '" + arg + "'";
    command += " >'" + outPath.string() + "' 2>&1";

    HeadlessResult result;
    int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = ReadFile(outPath);
    result.dumpFile = dumpPath;
    std::ifstream dump(dumpPath);
    std::string line;
    while (std::getline(dump, line)) {
        if (line.empty()) continue;
        nlohmann::json d = nlohmann::json::parse(line);
        if (fields) {
            nlohmann::json kept = {{"frame", d["frame"]}};
            for (const std::string& field : *fields) kept[field] = std::move(d[field]);
            d = std::move(kept);
        }
        result.dumps.push_back(std::move(d));
    }
    return result;
}

}  // namespace

HeadlessResult RunHeadless(const std::string& script, const HeadlessOptions& options) {
    return Run(script, options, nullptr);
}

HeadlessResult RunHeadlessKeeping(const std::string& script, const std::vector<std::string>& fields,
                                  const HeadlessOptions& options) {
    return Run(script, options, &fields);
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
        if (lineA == lineB && !prepare) continue;
        nlohmann::json dumpA = nlohmann::json::parse(lineA), dumpB = nlohmann::json::parse(lineB);
        if (prepare) prepare(dumpA, dumpB);
        if (dumpA != dumpB)
            return "dump line " + std::to_string(n) + " (frame " + dumpA["frame"].dump() +
                   ") differs: " + nlohmann::json::diff(dumpA, dumpB).dump();
    }
}
