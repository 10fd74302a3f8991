// Packs: their files read once at the start, their ids, and the match of a
// recording's data files to a pack.
#include "hall/packs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/desktop/sha256.h"
#include "platform/record/session.h"

namespace fs = std::filesystem;

// The id is the hash of a sorted list of names and file hashes, so it follows from the files
// alone, not from where the directory lies or what it is called. On false `pack` may be half
// filled; the caller drops it, as RunHall does.
bool LoadPack(const std::string& dir, Pack& pack, std::string& error) {
    std::error_code ec;
    const fs::path root = fs::absolute(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = dir + ": not a directory";
        return false;
    }
    pack = Pack{};
    pack.dir = root.lexically_normal().string();
    while (pack.dir.size() > 1 && pack.dir.back() == '/') pack.dir.pop_back();
    pack.name = fs::path(pack.dir).filename().string();
    std::vector<std::pair<std::string, std::string>> sums;  // name, sha256
    // An error met while walking ends the loop instead of throwing, and the check of `ec` after it
    // keeps a half-read directory from getting an id.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string name = fs::relative(it->path(), root).generic_string();
        // Hidden files (a build's stamp, an editor's backup) are no game data,
        // nor the last games a player's game directory keeps.
        if (name[0] == '.' || name.find("/.") != std::string::npos) continue;
        if (name.rfind(std::string(KeptGamesDirectory) + "/", 0) == 0) continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) {
            error = it->path().string() + ": cannot be read";
            return false;
        }
        Sha256 sha;
        PackFile file;
        file.checksum = DataChecksumStart();
        uint64_t size = 0;
        char buffer[65536];
        // The last read fails although it delivered bytes, so gcount decides whether there is more
        // to add: a file of 70000 bytes comes as 65536 and then 4464.
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
            const size_t got = size_t(in.gcount());
            sha.Add(bytes, got);
            file.checksum = DataChecksum(bytes, got, file.checksum);
            size += got;
        }
        file.size = uint32_t(size);
        pack.files[name] = file;
        sums.emplace_back(name, sha.HexDigest());
    }
    if (ec) {
        error = dir + ": " + ec.message();
        return false;
    }
    if (sums.empty()) {
        error = dir + ": holds no files";
        return false;
    }
    // Directory iteration has no fixed order; without the sort the same files could give another
    // id at the next start.
    std::sort(sums.begin(), sums.end());
    // Names and sums each ended by a line break: no two lists give one text.
    std::string list;
    for (const auto& [name, sum] : sums) list += name + '\n' + sum + '\n';
    pack.id = Sha256Hex(list.data(), list.size()).substr(0, 16);
    return true;
}

bool SafeDataName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    // Every part between slashes is tested, the last one ending where the name ends: "maps/../x"
    // gives "maps" and then "..", which refuses it.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    return true;
}

const Pack* FindPack(const std::vector<Pack>& packs, const std::vector<RecordedFile>& files,
                     const std::string& wanted) {
    for (const RecordedFile& file : files)
        if (!SafeDataName(file.name)) return nullptr;
    for (const Pack& pack : packs) {
        if (!wanted.empty() && pack.id != wanted) continue;
        // A file the recording marks as not present must be missing from the pack too, since the
        // game found none there. Files the pack holds beyond those named do not count against it.
        const bool holds = std::all_of(files.begin(), files.end(), [&](const RecordedFile& f) {
            const auto it = pack.files.find(f.name);
            if (!f.present) return it == pack.files.end();
            return it != pack.files.end() && it->second.size == f.size &&
                   it->second.checksum == f.checksum;
        });
        if (holds) return &pack;
    }
    return nullptr;
}
