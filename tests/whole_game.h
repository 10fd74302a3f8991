// A whole game on the scripted machine, from the title to the score table,
// on two levels of its own: what the tests of recorded games play.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "levels/level.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

// Level 1: 100 seconds, a row of solid bricks at row 10 and one plain brick
// (30 points) in column 12, which a ball launched from x 180 breaks; level 2:
// no time at all.
inline void TwoLevels() {
    mkdir("niveaux", 0755);
    for (uint16_t number : {1, 2}) {
        LevelRecord level{};
        SetLevelName(level, number == 1 ? "PREMIER" : "DEUX");
        level.timeLimit = number == 1 ? 100 : 0;
        for (int c = 0; c < FieldColumns; ++c) Cell(level, c, 10) = BrickSolid;
        Cell(level, number == 1 ? 12 : 0, 10) = 3;
        uint8_t bytes[LevelRecordSize];
        LevelToBytes(level, bytes);
        WriteFileBytes(LevelFileName(number), std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
    }
}

// A whole game: the prompts, the aim with the paddle moving, the launch, keys
// typed in play, the pause console opened with a code typed and left open for
// seconds, the level won, the next level's time up, Esc, the score table.
inline void WholeGame(Script& s) {
    s.Today(5, 3, 1998);
    s.At(500).Click();
    s.At(3000).Click();
    s.At(4000).TypeLine("ZOE");
    for (int i = 0; i < 5; ++i) s.TypeLine("");
    s.At(6000).Click();  // the level's title
    s.At(7000).Click();  // READY ?
    for (int i = 0; i < 20; ++i) s.At(7500 + 100 * i).Mouse(uint16_t(20 + 8 * i), 190);
    s.At(9800).Mouse(180, 190);
    s.At(10000).Click();  // the launch
    s.At(10200).Type("XY");
    s.At(10300).Buttons(ButtonsRight).After(50).Buttons(ButtonsNone);
    s.At(10600).TypeLine("ZUMO");
    s.At(14000).Buttons(ButtonsRight).After(50).Buttons(ButtonsNone);
    s.At(20000).Click();  // level 2's title
    s.At(21000).Click();  // READY ?
    s.At(22000).Click();  // the launch; its time is up at once
    // Esc held through the next serve: the first pass that ends sees it.
    s.At(22500).EscDown();
    for (double at : {23000, 24000, 25000}) s.At(at).Click();
    s.At(26000).EscUp();
    s.At(27000).Click();  // the score table
}
