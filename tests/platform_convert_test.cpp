// Numbers typed at the prompts and the console: text to integer and real, and back.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/platform.h"
#include "platform/real_text.h"

// ParseInt returns 0 when the whole text is a number, else the 1-based position where reading
// failed, which is one past the end when the text runs out: "-" gives 2 and three blanks give 4.
TEST(ParseInt, ValuesAndErrorPositions) {
    struct Case {
        const char* text;
        int32_t value;
        uint16_t position;
    };
    // Blanks may lead but not trail, so "12 " fails at 3. Decimal values must fit a signed 32-bit
    // integer, while hex may fill all 32 bits, so $FFFFFFFF is -1. An overflow is told at the
    // digit that causes it: the tenth character of 2147483648, and also of the eleven-digit
    // 99999999999.
    const Case cases[] = {
        {"  12", 12, 0},
        {"12 ", 0, 3},
        {"$1F", 31, 0},
        {"$1f", 31, 0},
        {"-5", -5, 0},
        {"+7", 7, 0},
        {"", 0, 1},
        {"   ", 0, 4},
        {"-", 0, 2},
        {"$", 0, 2},
        {"1x2", 0, 2},
        {"  a", 0, 3},
        {"2147483647", 2147483647, 0},
        {"-2147483648", INT32_MIN, 0},
        {"2147483648", 0, 10},
        {"99999999999", 0, 10},
        {"$FFFFFFFF", -1, 0},
        {"$100000000", 0, 10},
        {"-$10", -16, 0},
        {"1 2", 0, 2},
        {"0", 0, 0},
        {"007", 7, 0},
    };
    for (const Case& c : cases) {
        // No case expects 12345, so a ParseInt that left the value alone on an error, instead of
        // setting it to 0, would fail here.
        int32_t value = 12345;
        EXPECT_EQ(ParseInt(c.text, value), c.position) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
}

// Narrowing drops the high bits: 300 - 256 = 44 in a byte, 70000 - 65536 = 4464 in a word.
TEST(ParseInt, CallersKeepTheLowBitsOfTheValue) {
    int32_t value = 0;
    ASSERT_EQ(ParseInt("300", value), 0);
    EXPECT_EQ(static_cast<uint8_t>(value), 44);
    ASSERT_EQ(ParseInt("70000", value), 0);
    EXPECT_EQ(static_cast<uint16_t>(value), 4464);
}

TEST(ParseReal, ValuesAndErrors) {
    struct Case {
        const char* text;
        double value;
        bool valid;
    };
    const Case cases[] = {
        {"1.5", 1.5, true}, {"  2", 2, true},       {"-0.25", -0.25, true}, {"+3", 3, true},
        {"1e2", 100, true}, {"2.5E-1", 0.25, true}, {".5", 0.5, true},      {"7.", 7, true},
        {"", 0, false},     {"abc", 0, false},      {"1.2.3", 0, false},    {"1e", 0, false},
        {"1 ", 0, false},   {"-", 0, false},        {"1,5", 0, false},      {"1e999", 0, false},
    };
    for (const Case& c : cases) {
        double value = 99;
        uint16_t position = ParseReal(c.text, value);
        // The table checks only whether the text is accepted; exact error positions are checked
        // after the loop.
        EXPECT_EQ(position == 0, c.valid) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.text << '"';
    }
    double value = 0;
    EXPECT_EQ(ParseReal("1.2x", value), 4);
    EXPECT_EQ(ParseReal("", value), 1);
}

// The browser build reads reals with strtod, the others with from_chars: a
// speed typed in the browser must be the same double on the desktop, to the
// last bit, and refused by both or by neither. The C library says ERANGE
// for subnormal results, which from_chars keeps.
TEST(ParseReal, StrtodReadsAsFromChars) {
    const char* const texts[] = {
        "5",
        "6.5",
        "0.1",
        "3.3333333333333333",
        "0.30000000000000004",
        "9007199254740993",
        "5.000000000000000888178419700125232338905334472656250001",
        "1e-310",
        "4.9e-324",
        "2.4703282292062327e-324",
        "1e-400",
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "1.8e308",
        "1e400",
        "123456789012345678901234567890",
        "0",
        "0.000",
        "1e+2",
    };
    for (const char* text : texts) {
        const std::string_view number(text);
        double expected = -1;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), expected);
        // from_chars also succeeds on a mere numeric prefix, so the end must be compared to know
        // the whole text was read.
        const bool fromChars = error == std::errc() && end == number.data() + number.size();
        double value = -1;
        const bool strtod = RealByStrtod(number, value);
        EXPECT_EQ(strtod, fromChars) << text;
        if (strtod && fromChars) {
            // Comparing the bytes is stricter than EXPECT_DOUBLE_EQ, which lets neighbouring
            // doubles pass, and than ==, which takes 0.0 and -0.0 as equal.
            uint64_t bits, expectedBits;
            std::memcpy(&bits, &value, sizeof bits);
            std::memcpy(&expectedBits, &expected, sizeof bits);
            EXPECT_EQ(bits, expectedBits) << text;
        }
    }
}

TEST(IntToText, PlainDecimal) {
    EXPECT_EQ(IntToText(7), "7");
    EXPECT_EQ(IntToText(-3), "-3");
    EXPECT_EQ(IntToText(0), "0");
    // The lowest value has no positive counterpart in 32 bits, so simply negating it before
    // writing the digits would overflow.
    EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
}

TEST(UpCase, OnlySmallLettersChange) {
    // The counter is an int because an 8-bit one could never reach 256 and end the loop. Bytes
    // from 128 up must come back unchanged, whether char is signed or not.
    for (int c = 0; c < 256; ++c) {
        char expected = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
        EXPECT_EQ(UpCase(static_cast<char>(c)), expected) << c;
    }
}
