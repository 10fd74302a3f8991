// zelvanor-levels: shows a level file as text, and builds a level file from
// such a text, for the designers of the level pack.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "levels/level.h"
#include "tools/levels_text.h"
#include "tools/picture.h"

namespace {

int Usage() {
    std::cerr << "usage: zelvanor-levels show FILE\n"
                 "       zelvanor-levels build SOURCE FILE\n";
    return 2;
}

int Show(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        std::cerr << path << ": cannot read the file\n";
        return 1;
    }
    if (bytes.size() < LevelRecordSize) {
        std::cerr << path << ": " << bytes.size() << " bytes, a level file holds "
                  << LevelRecordSize << "\n";
        return 1;
    }
    if (bytes.size() > LevelRecordSize)
        std::cerr << path << ": warning: the game reads only the first " << LevelRecordSize
                  << " of its " << bytes.size() << " bytes\n";
    LevelRecord level;
    LevelFromBytes(bytes.data(), level);
    std::string text;
    std::vector<std::string> warnings;
    const bool written = LevelToText(level, text, warnings);
    for (const std::string& w : warnings)
        std::cerr << path << ": " << (written ? "warning: " : "") << w << "\n";
    if (!written) return 1;
    std::cout << text;
    return std::cout.flush() ? 0 : 1;
}

int Build(const std::string& source, const std::string& target) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(source, bytes)) {
        std::cerr << source << ": cannot read the file\n";
        return 1;
    }
    LevelRecord level;
    TextError error;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!LevelFromText(text, level, error)) {
        std::cerr << FormatTextError(source, error) << "\n";
        return 1;
    }
    std::vector<uint8_t> record(LevelRecordSize);
    LevelToBytes(level, record.data());
    // Written beside the target and renamed, so a failure never leaves half a level.
    const std::string partial = target + ".part";
    std::error_code ec;
    if (!WriteFileBytes(partial, record)) {
        std::filesystem::remove(partial, ec);
        std::cerr << target << ": cannot write the file\n";
        return 1;
    }
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        std::cerr << target << ": cannot write the file\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "show") == 0) return Show(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "build") == 0) return Build(argv[2], argv[3]);
    return Usage();
}
