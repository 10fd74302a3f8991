// A minimal PNG writer for screenshots.
#include "platform/sdl/png.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int Width = 320;
constexpr int Height = 200;

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBig32(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + typeAt, 4 + data.size()));
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<uint8_t> EncodePng(const uint8_t* page, const uint8_t rgb[768]) {
    // The raw picture: each row a filter byte (0, none) then its RGB pixels.
    std::vector<uint8_t> raw;
    raw.reserve(Height * (1 + Width * 3));
    for (int y = 0; y < Height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < Width; ++x) {
            const uint8_t* colour = rgb + 3 * page[y * Width + x];
            raw.insert(raw.end(), colour, colour + 3);
        }
    }

    // zlib stream of stored blocks (at most 65535 bytes each) and its Adler-32.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t at = 0; at < raw.size();) {
        size_t length = std::min<size_t>(65535, raw.size() - at);
        bool last = at + length == raw.size();
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(length));
        zlib.push_back(static_cast<uint8_t>(length >> 8));
        zlib.push_back(static_cast<uint8_t>(~length));
        zlib.push_back(static_cast<uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + length);
        at += length;
    }
    PutBig32(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, Width);
    PutBig32(header, Height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

namespace {

// The temporary file of this process's screenshot in the making.
std::string PartName(long process) {
    return "zelvanor-shot-" + std::to_string(process) + ".part";
}

// A screenshot's temporary file left by a program that was killed while it
// wrote: removed by the next screenshot (its process is gone by then).
void RemoveLeftovers() {
    DIR* directory = opendir(".");
    if (!directory) return;
    const std::string prefix = "zelvanor-shot-", suffix = ".part";
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.size() <= prefix.size() + suffix.size() ||
            name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string digits =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t process = pid_t(std::stol(digits));
        if (process > 0 && kill(process, 0) != 0 && errno == ESRCH) unlink(name.c_str());
    }
    closedir(directory);
}

// The DOS numbers the programs give their file errors: a missing directory is
// "path not found", a full disk or a failed write "write fault".
std::string Failure(int number, const char* operation, const std::string& name, int error) {
    return "error " + std::to_string(number) + " " + operation + " \"" + name +
           "\": " + std::strerror(error);
}

}  // namespace

std::string WriteScreenshot(const uint8_t* page, const uint8_t rgb[768], std::string& error) {
    std::vector<uint8_t> png = EncodePng(page, rgb);
    RemoveLeftovers();
    // Written whole under a temporary name first, then given its number: a
    // screenshot cut short by a full disk or a killed program never shows
    // under a screenshot's name.
    const std::string part = PartName(long(getpid()));
    const int descriptor = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        const int number = errno == ENOENT || errno == ENOTDIR ? 3 : errno == ENOSPC ? 101 : 5;
        error = Failure(number, "creating", part, errno);
        return {};
    }
    size_t done = 0;
    int failure = 0;
    while (done < png.size()) {
        const ssize_t wrote = write(descriptor, png.data() + done, png.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            failure = wrote < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(wrote);
    }
    if (failure == 0 && fsync(descriptor) != 0) failure = errno;
    if (close(descriptor) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        unlink(part.c_str());
        error = Failure(101, "writing", part, failure);
        return {};
    }
    char name[32];
    for (int number = 0; number < 1000; ++number) {
        std::snprintf(name, sizeof name, "zelvanor-%03d.png", number);
        // Never over an earlier screenshot, even one made meanwhile.
        if (renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, name, RENAME_NOREPLACE) == 0) return name;
        if (errno == EEXIST) continue;
        if (errno == EINVAL) {
            // A file system that cannot rename without replacing: look first.
            struct stat info;
            if (lstat(name, &info) == 0) continue;
            if (rename(part.c_str(), name) == 0) return name;
        }
        const int failed = errno;
        unlink(part.c_str());
        error = Failure(5, "creating", name, failed);
        return {};
    }
    unlink(part.c_str());
    error = "no free screenshot name (zelvanor-000.png to zelvanor-999.png all exist)";
    return {};
}
