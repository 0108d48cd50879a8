/*
 * Gives tests their temporary folders and small helpers for reading and writing files. Folders
 * made by tag share one root, created at the first request and removed when the process exits
 * normally; an OpenTempDir has a folder of its own that lasts as long as the object. A file that
 * cannot be opened reads as empty text, which lets a caller poll for one that is yet to appear.
 */
#include "temp_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// One folder per test process, removed with everything in it at exit.
struct TempRootDir {
    fs::path path;
    TempRootDir() {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/lopstrike-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) throw std::runtime_error("mkdtemp failed");
        path = made;
    }
    ~TempRootDir() {
        // The overload with an error code reports trouble there instead of throwing, which in a
        // destructor would end the program.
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

fs::path MakeTempDir(const std::string& tag) {
    // The counter keeps two folders of the same tag apart: in process 4711, "live" gives
    // live-4711-1 and then live-4711-2.
    fs::path dir = TempRoot() / (tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(dir);
    return dir;
}

void CopyGameDataTo(const fs::path& dir) {
    fs::create_directories(dir);
    for (const char* sub : {"gfx", "sfx", "music"}) {
        const fs::path from = fs::path(LOPSTRIKE_DATA) / sub;
        if (fs::exists(from)) fs::copy(from, dir / sub, fs::copy_options::recursive);
    }
}

fs::path CopyOfGameData(const std::string& tag) {
    const fs::path dir = MakeTempDir(tag);
    CopyGameDataTo(dir);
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
    // Blank lines are dropped, so an index into the result is not a line number of the text.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::set<std::string> NamesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

OpenTempDir::OpenTempDir(const std::string& tag) {
    std::string pattern = "/tmp/lopstrike-" + tag + "-XXXXXX";
    if (const char* made = mkdtemp(pattern.data())) path = made;
    // Without a folder, `path` stays empty, and the destructor then has nothing to remove.
    if (path.empty()) return;
    // mkdtemp makes a folder for its owner only. This lets other users pass through it, and `work`
    // below lets them write; chmod sets the mode regardless of the umask.
    chmod(path.c_str(), 0755);
    work = path / "work";
    fs::create_directory(work);
    chmod(work.c_str(), 0777);
}

OpenTempDir::~OpenTempDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
}
