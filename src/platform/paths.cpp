/*
 * Wraps std::filesystem so that callers deal only in plain strings. Every call that asks the file
 * system passes an error_code, so a failure comes back as false or a fallback value instead of a
 * filesystem exception, and an output string is written only on success.
 */
#include "platform/paths.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace plat {

bool IsRegularFileNamed(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool SamePlace(const std::string& a, const std::string& b) {
    // Names that do not exist give false, even when the two strings are equal.
    std::error_code error;
    return fs::equivalent(a, b, error);
}

bool IsAbsolutePath(const std::string& path) { return fs::path(path).is_absolute(); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    // An absolute `name` replaces the folder: "/a" with "/b" gives "/b".
    return (fs::path(folder) / name).string();
}

std::string ParentPath(const std::string& path) { return fs::path(path).parent_path().string(); }

bool AbsolutePath(const std::string& path, std::string* absolute) {
    std::error_code error;
    const fs::path made = fs::absolute(path, error);
    if (error) return false;
    *absolute = made.string();
    return true;
}

std::string NormalAbsolutePath(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

bool CanonicalPath(const std::string& path, std::string* canonical) {
    std::error_code error;
    const fs::path made = fs::weakly_canonical(path, error);
    if (error) return false;
    *canonical = made.string();
    return true;
}

bool MakeFolders(const std::string& folder) {
    std::error_code error;
    fs::path built;
    for (const fs::path& part : fs::path(folder)) {
        built /= part;
        // create_directory is true only for a folder made just now, so folders that were already
        // there keep their permissions. A failed step does not stop the walk; the check after the
        // loop decides the result.
        if (fs::create_directory(built, error))
            fs::permissions(built, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return fs::is_directory(folder, error);
}

bool CurrentFolder(std::string* folder) {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (error) return false;
    *folder = here.string();
    return true;
}

bool ChangeCurrentFolder(const std::string& folder) {
    std::error_code error;
    fs::current_path(folder, error);
    return !error;
}

void SetEnvironmentVariable(const char* name, const char* value) { setenv(name, value, 1); }

}  // namespace plat
