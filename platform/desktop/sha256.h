// SHA-256 of a file's bytes, as sha256sum prints it: the game directory's
// manifest names each shipped file by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Sha256 {
    uint32_t state[8];
    uint8_t block[64];
    size_t blockLength = 0;
    uint64_t totalLength = 0;
    Sha256();
    void Add(const uint8_t* data, size_t length);
    std::string HexDigest();  // 64 lower-case hex digits; ends the sum
};

std::string Sha256Hex(const void* data, size_t length);
