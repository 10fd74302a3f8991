// The checker's answer to the level editor: the record it is given in
// hexadecimal, the lines it answers, the cells of the bricks no run hit.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "levels/level.h"
#include "tools/verdict_command.h"

namespace {

std::string Hex(const LevelRecord& level) {
    uint8_t bytes[LevelRecordSize];
    LevelToBytes(level, bytes);
    std::string text;
    char pair[3];
    for (uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

TEST(Verdict, AnswersInLinesAndNamesTheCellsNoRunHit) {
    // A plain brick walled in by solid bricks, and one in the open.
    LevelRecord level{};
    SetLevelName(level, "SCELLE");
    level.timeLimit = 60;
    for (int column = 2; column <= 4; ++column)
        for (int row = 3; row <= 5; ++row) Cell(level, column, row) = 4;
    Cell(level, 3, 4) = 1;
    Cell(level, 10, 2) = 2;
    std::ostringstream out, err;
    ASSERT_EQ(VerdictCommand({Hex(level)}, out, err), 0) << err.str();
    EXPECT_EQ(out.str(),
              "runs 10\ncleared 0\nmedian -\nlimit 60\nunhit 1\noutcome uncleared unhit 1\n"
              "verdict CANNOT BE CLEARED: 1 bricks never hit\ncell 3 4\n");
    EXPECT_EQ(err.str(), "");
}

// A ball that circles above a slotted wall, off its last cell (column 15,
// row 4), whatever brick is left: the cell is named for the editor to frame.
TEST(Verdict, NamesTheCellsACirclingBallMeets) {
    LevelRecord level{};
    SetLevelName(level, "FENTE");
    level.timeLimit = 60;
    Cell(level, 0, 3) = 1;
    for (int column = 0; column < 15; ++column) Cell(level, column, 4) = 22;
    std::ostringstream out, err;
    ASSERT_EQ(VerdictCommand({Hex(level)}, out, err), 0) << err.str();
    const std::string answer = out.str();
    EXPECT_NE(answer.find("\noutcome circles circles 0\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\ncell 14 4\n"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("\ncell 14 3\n"), std::string::npos) << answer;
}

TEST(Verdict, RefusesWhatIsNoRecord) {
    LevelRecord level{};
    const std::string good = Hex(level);
    const std::string cases[] = {
        "",
        good.substr(1),         // a digit short
        good + "0",             // a digit over
        "+1" + good.substr(2),  // a sign is no digit
        "g0" + good.substr(2),  // nor is a letter past f
        good.substr(0, 10) + " " + good.substr(11),
    };
    for (const std::string& record : cases) {
        SCOPED_TRACE(record.substr(0, 12));
        std::ostringstream out, err;
        EXPECT_EQ(VerdictCommand({record}, out, err), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(),
                  "zelvanor-levels verdict: the level's 358 bytes in hexadecimal are expected\n");
    }
    std::ostringstream out, err;
    EXPECT_EQ(VerdictCommand({good, good}, out, err), 2) << "one record";
}

}  // namespace
