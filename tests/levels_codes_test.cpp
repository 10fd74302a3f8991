// Level codes: four letters from the level number, and the level back from the letters.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "levels/codes.h"

TEST(LevelCodes, EveryLevelHasACodeOfItsOwnThatLeadsBackToIt) {
    std::set<std::string> seen;
    for (uint16_t level = 1; level <= 999; ++level) {
        std::string code = MakeLevelCode(level);
        ASSERT_TRUE(seen.insert(code).second) << "level " << level << " shares " << code;
        ASSERT_EQ(LevelFromCode(code), level) << code;
    }
}

TEST(LevelCodes, FourCapitalLettersTheLastOfThemAToD) {
    for (uint32_t level = 0; level <= 65535; level += 61) {
        std::string code = MakeLevelCode(uint16_t(level));
        ASSERT_EQ(code.size(), 4u);
        for (char c : code) ASSERT_TRUE(c >= 'A' && c <= 'Z') << code;
        ASSERT_LE(code[3], 'D') << code;
    }
}

TEST(LevelCodes, LowestDigitFirstInBaseTwentySix) {
    // Level 0 is the value 1: "B" then three "A"s. Level 1 is the multiplier itself.
    EXPECT_EQ(MakeLevelCode(0), "BAAA");
    uint16_t v = codeMultiplier;
    std::string expected;
    for (int i = 0; i < 4; ++i, v /= 26) expected += char('A' + v % 26);
    EXPECT_EQ(MakeLevelCode(1), expected);
}

TEST(LevelCodes, TypedAnswers) {
    const std::string seven = MakeLevelCode(7);
    struct Case {
        std::string text;
        uint16_t level;
    } cases[] = {
        {seven, 7},
        {seven + "XYZ", 7},       // characters after the fourth are ignored
        {seven.substr(0, 3), 0},  // three letters
        {"", 0},
        {MakeLevelCode(0), 0},          // level 0 is no level
        {MakeLevelCode(1000), 0},       // beyond 999, and no smaller level shares it
        {MakeLevelCode(16384 + 5), 5},  // the powers repeat after 16384 levels
        {"12#!", 0},                    // not letters: just another target, found nowhere
        // The target is formed modulo 65536: level 1's value plus 65536, and
        // level 9's value less 65536 (the '@' a digit of -1), lead there too.
        {"RWAG", 1},
        {"VES@", 9},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelFromCode(c.text), c.level) << "'" << c.text << "'";
}
