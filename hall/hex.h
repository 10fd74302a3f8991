// Bytes as lower-case hexadecimal and back: the worker's answer line, the
// players' keys and signatures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline std::string HexOf(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

inline std::string HexOf(std::string_view text) {
    return HexOf(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// False on an odd length or a character that is no lower-case hexadecimal
// digit; `bytes` then holds whatever came before it.
inline bool FromHex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = hex[j];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        bytes += static_cast<char>(value);
    }
    return true;
}

// Exactly `size` bytes, or false.
inline bool FromHex(std::string_view hex, uint8_t* bytes, size_t size) {
    std::string read;
    if (hex.size() != 2 * size || !FromHex(hex, read)) return false;
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(read[i]);
    return true;
}
