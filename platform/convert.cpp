// Numbers to text and back, as the prompts and the console read them, and the
// capital letters of typed lines.
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/real_text.h"

std::string IntToText(int32_t value) {
    return std::to_string(value);
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Error positions count from 1 and include the skipped spaces; a position
// past the end means the text stopped where a digit was still needed.
uint16_t Position(size_t index) {
    return static_cast<uint16_t>(index > 65534 ? 65535 : index + 1);
}

size_t SkipSpaces(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

}  // namespace

uint16_t ParseInt(std::string_view text, int32_t& value) {
    value = 0;
    size_t i = SkipSpaces(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t magnitude = 0;
    if (i < text.size() && text[i] == '$') {
        ++i;
        if (i >= text.size()) return Position(i);
        // Hexadecimal fills all 32 bits: $FFFFFFFF is -1.
        for (; i < text.size(); ++i) {
            int digit = HexDigit(text[i]);
            if (digit < 0) return Position(i);
            magnitude = magnitude * 16 + digit;
            if (magnitude > 0xFFFFFFFFLL) return Position(i);
        }
        uint32_t bits = static_cast<uint32_t>(magnitude);
        if (negative) bits = 0u - bits;
        value = static_cast<int32_t>(bits);
        return 0;
    }
    if (i >= text.size()) return Position(i);
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return Position(i);
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) return Position(i);
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return 0;
}

uint16_t ParseReal(std::string_view text, double& value) {
    value = 0;
    size_t i = SkipSpaces(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    size_t start = i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return Position(i < text.size() ? i : text.size());
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == exponentStart) return Position(i);
    }
    if (i < text.size()) return Position(i);
    double parsed = 0;
#if __cpp_lib_to_chars >= 201611L
    auto [end, error] = std::from_chars(text.data() + start, text.data() + i, parsed);
    if (error != std::errc() || end != text.data() + i) return Position(start);
#else
    if (!RealByStrtod(text.substr(start, i - start), parsed)) return Position(start);
#endif
    value = negative ? -parsed : parsed;
    return 0;
}

// strtod reads the checked text in the "C" locale the programs never change.
bool RealByStrtod(std::string_view number, double& value) {
    const std::string text(number);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    // The C library says ERANGE below the normal range too, where the result
    // is still the nearest double; only zero and infinity are out of range.
    if (errno == ERANGE && (parsed == 0 || parsed > DBL_MAX || parsed < -DBL_MAX)) return false;
    value = parsed;
    return true;
}

char UpCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
