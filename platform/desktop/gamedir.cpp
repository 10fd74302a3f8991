// Setting up the player's game directory from the shipped data: the first
// start of an installed program, every ./play, and each start after an
// update, without ever overwriting what the player made.
#include "platform/desktop/gamedir.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/desktop/sha256.h"
#include "platform/files/save_whole.h"
#include "platform/program_directory.h"

namespace fs = std::filesystem;

#ifndef ZELVANOR_INSTALLED_DATA
#define ZELVANOR_INSTALLED_DATA "../share/games/zelvanor"
#endif

namespace {

constexpr const char* ManifestName = ".shipped";

// The file's checksum, or empty when it cannot be read.
std::string SumOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    Sha256 sum;
    char buffer[1 << 15];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        sum.Add(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(in.gcount()));
    if (in.bad()) return {};
    return sum.HexDigest();
}

std::map<std::string, std::string> ReadManifest(const fs::path& manifest) {
    std::map<std::string, std::string> sums;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        auto gap = line.find("  ");
        if (gap == std::string::npos || gap == 0) continue;
        // Only paths inside the game directory: a damaged or doctored list must
        // not lead to removing a file elsewhere.
        fs::path path = line.substr(gap + 2);
        if (path.empty() || path.is_absolute() ||
            std::any_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == ".."; }))
            continue;
        sums[path.generic_string()] = line.substr(0, gap);
    }
    return sums;
}

bool WriteManifest(const fs::path& manifest, const std::map<std::string, std::string>& sums) {
    std::string text;
    for (const auto& [path, sum] : sums) text += sum + "  " + path + "\n";
    SaveFailure failure;
    return SaveWhole(manifest.string(), SaveReplacing, text.data(), text.size(), failure);
}

// Copied whole, so an interrupted copy never leaves half a file where the
// game looks.
bool CopyInPlace(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::create_directories(to.parent_path(), ec);
    if (ec) return false;
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        ec = std::make_error_code(std::errc::io_error);
        return false;
    }
    WholeSave save;
    SaveFailure failure;
    if (!SaveBegin(save, to.string(), SaveReplacing, failure)) {
        ec = std::error_code(failure.error, std::generic_category());
        return false;
    }
    char buffer[1 << 15];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        SaveWrite(save, buffer, static_cast<size_t>(in.gcount()));
    if (in.bad()) save.writeError = EIO;
    if (!SaveEnd(save, failure)) {
        ec = std::error_code(failure.error, std::generic_category());
        return false;
    }
    return true;
}

// The shipped files, relative to the data directory with '/' between
// names, in order; build stamps and other dot files are no data.
std::vector<std::string> ShippedFiles(const fs::path& source, std::error_code& ec) {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().filename().string().starts_with(".")) continue;
        files.push_back(it->path().lexically_relative(source).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

fs::path InstalledData() {
    const fs::path program = ProgramDirectory();
    if (program.empty()) return {};
    fs::path data = (program / ZELVANOR_INSTALLED_DATA).lexically_normal();
    std::error_code ec;
    if (!fs::is_regular_file(data / "briks.pcx", ec)) return {};
    return data;
}

DataSetUp InstallShippedData(const fs::path& source, const fs::path& gameDir) {
    DataSetUp result;
    std::error_code ec;
    auto fail = [&](const fs::path& path, const std::string& what) {
        if (result.error.empty())
            result.error = path.string() + ": " + what + (ec ? ": " + ec.message() : "");
    };
    const std::vector<std::string> files = ShippedFiles(source, ec);
    if (ec || files.empty()) {
        fail(source, "cannot read the shipped data");
        return result;
    }
    fs::create_directories(gameDir, ec);
    if (ec || !fs::is_directory(gameDir)) {
        fail(gameDir, "cannot make the game directory");
        return result;
    }
    const fs::path manifest = gameDir / ManifestName;
    const std::map<std::string, std::string> before = ReadManifest(manifest);
    std::map<std::string, std::string> after;

    for (const std::string& path : files) {
        const std::string shipped = SumOf(source / path);
        if (shipped.empty()) {
            fail(source / path, "cannot read the file");
            continue;
        }
        const fs::path target = gameDir / path;
        const auto earlier = before.find(path);
        const fs::file_status there = fs::symlink_status(target, ec);
        if (fs::exists(there)) {
            const std::string current = fs::is_regular_file(target, ec) ? SumOf(target) : "";
            if (current == shipped) {
                after[path] = shipped;
                continue;
            }
            // A link is the player's too: an update would write where it leads,
            // which may be outside the game directory.
            if (current.empty() || earlier == before.end() || earlier->second != current ||
                fs::is_symlink(there)) {
                result.kept.push_back(target.string());
                // Still ours to update once the player's version is gone.
                if (earlier != before.end()) after[path] = earlier->second;
                continue;
            }
        }
        if (!CopyInPlace(source / path, target, ec)) {
            fail(target, "cannot write the file");
            ec.clear();
            if (earlier != before.end()) after[path] = earlier->second;
            continue;
        }
        after[path] = shipped;
    }
    for (const auto& [path, sum] : before) {
        if (after.count(path) || fs::exists(source / path, ec)) continue;
        const fs::path target = gameDir / path;
        if (fs::is_regular_file(fs::symlink_status(target, ec)) && SumOf(target) == sum)
            fs::remove(target, ec);
    }
    // Written only when it changes: a game directory already up to date must
    // start on a full disk or a read-only file system, as a replay writes nothing.
    if (after != before && !WriteManifest(manifest, after)) fail(manifest, "cannot write the file");
    return result;
}

bool SetUpGameDirectory(const fs::path& source, const fs::path& gameDir,
                        const std::string& programName) {
    DataSetUp setUp = InstallShippedData(source, gameDir);
    for (const std::string& path : setUp.kept)
        std::fprintf(stderr,
                     "%s: kept %s: the player made or changed it (the shipped version is not "
                     "installed)\n",
                     programName.c_str(), path.c_str());
    if (setUp.error.empty()) return true;
    std::fprintf(stderr, "%s: cannot set up the game directory: %s\n", programName.c_str(),
                 setUp.error.c_str());
    return false;
}

bool EnterGameDirectory(CommandLine& options, const std::string& programName) {
    fs::path source = options.dataDir.empty() ? InstalledData() : fs::path(options.dataDir);
    if (source.empty())
        return true;  // a build tree run by hand: the current directory is the game's
    auto fail = [&](const std::string& what) {
        std::fprintf(stderr, "%s: %s\n", programName.c_str(), what.c_str());
        return false;
    };
    std::error_code ec;
    if (!fs::is_directory(source, ec)) return fail(source.string() + ": no shipped data there");
    const fs::path gameDir = GameDirectory();
    if (gameDir.empty()) return fail("no game directory: neither XDG_DATA_HOME nor HOME is set");
    if (!SetUpGameDirectory(fs::absolute(source, ec), gameDir, programName)) return false;
    fs::current_path(gameDir, ec);
    if (ec) return fail(gameDir.string() + ": cannot enter the game directory");
    // The game's one argument is its backgrounds' directory; the shipped ones
    // are the game directory's "fonds". The editor's argument is a level to
    // open, so it is given none: without one it makes a new level.
    if (options.rest.empty() && programName != "zelvanor-editor") options.rest.push_back("fonds");
    return true;
}

std::string InGameDirectory(const std::string& argument, const fs::path& gameDir) {
    const fs::path given(argument);
    bool climbs = false;
    for (const fs::path& part : given) climbs |= part == "..";
    if (argument.empty() || (!given.is_absolute() && !climbs)) return argument;
    std::error_code ec;
    const fs::path here = fs::weakly_canonical(gameDir, ec);
    if (ec) return argument;
    const fs::path whole = fs::weakly_canonical(given.is_absolute() ? given : here / given, ec);
    if (ec) return argument;
    const fs::path inside = whole.lexically_relative(here);
    if (inside.empty() || *inside.begin() == "..") return argument;
    return inside.generic_string();
}
