/*
 * Lists the files a run writes and reads, each with a key from the platform layer, then compares
 * the list pair by pair and reports the first clash. The script must be loaded before this runs,
 * because the screenshot names come from its parsed events.
 */
#include "session/run_files.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "session/session_state.h"

namespace session {

namespace {

struct KnownFile {
    std::string role, name;
    plat::FileKey key;
    bool written = false;
    bool shot = false;
};

KnownFile Named(const char* role, const std::string& name, bool written) {
    KnownFile f;
    f.role = role;
    f.name = name;
    f.key = plat::KeyOfFile(name.c_str());
    f.written = written;
    return f;
}

}  // namespace

bool RunFilesAreApart(const LaunchOptions& options, const RunFile* reads, size_t readCount, char* why,
                      size_t whySize) {
    std::vector<KnownFile> files;
    if (options.dumpPath) {
        files.push_back(Named("the dump", options.dumpPath, true));
    } else if (options.headless) {
        // Standard output may be redirected into a file that has no name here, so its key comes
        // from descriptor 1. A live run without a dump path adds no entry.
        KnownFile out;
        out.role = "the dump";
        out.name = "on standard output";
        out.key = plat::KeyOfDescriptor(1);
        out.written = true;
        files.push_back(out);
    }
    if (options.recordPath) files.push_back(Named("the recording", options.recordPath, true));
    const char* played = options.headless ? options.scriptPath : options.replayPath;
    if (played) files.push_back(Named(options.headless ? "the script" : "the recording played", played, false));
    if (played) {
        for (const ScriptFrame& frame : Headless().events) {
            for (const std::string& shot : frame.shots) {
                files.push_back(Named("the screenshot", shot, true));
                files.back().shot = true;
            }
        }
    }
    // An entry with a null path is skipped.
    for (size_t i = 0; i < readCount; ++i)
        if (reads[i].path) files.push_back(Named(reads[i].role, reads[i].path, false));

    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            const KnownFile &a = files[i], &b = files[j];
            // Two files that are only read may be the same one; a clash needs a writer.
            if (!a.written && !b.written) continue;
            // `at 5 shot a` and `at 9 shot a` pass, but a shot onto the dump or the script is
            // still refused.
            if (a.shot && b.shot) continue;
            if (!plat::SameFile(a.key, b.key)) continue;
            std::snprintf(why, whySize, "%s %s and %s %s are the same file", a.role.c_str(), a.name.c_str(),
                          b.role.c_str(), b.name.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace session
