// Placeholder until the generator lands: makes the data folders.
#include <filesystem>
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::filesystem::create_directories(std::filesystem::path(argv[1]) / "gfx");
    std::filesystem::create_directories(std::filesystem::path(argv[1]) / "sfx");
    std::filesystem::create_directories(std::filesystem::path(argv[1]) / "music");
    return 0;
}
