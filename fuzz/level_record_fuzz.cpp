// Fuzz target: the level record reader. Any bytes as a level file: the game
// starts the level from it and draws its field; the level tool shows it as
// text. Whatever the tool shows without a warning must build back to the
// same 358 bytes and show again the same; a text shown with warnings keeps
// its cells and frequency and holds still after one more round.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "display/pages.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "fuzz/scratch_dir.h"
#include "game/bricks.h"
#include "game/levelstart.h"
#include "game/state.h"
#include "levels/level.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "tools/levels_files.h"
#include "tools/levels_text.h"

namespace {

void WriteLevelFile(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen("niveaux/niveau.001", "wb");
    FUZZ_CHECK(file != nullptr, "cannot write the level file");
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size, "short write");
    std::fclose(file);
}

// The game: the level's title screen, then its whole field drawn on page 1.
// Then every cell is hit four times over, enough for a brick of four hits:
// the bricks to destroy are those the hits empty, and the level is finished
// when the last of them goes, not before and not after.
void StartLevel(const uint8_t* data, size_t size) {
    WriteLevelFile(data, size);
    Script script;
    script.IdleLimitMs(1000).At(100).Click();
    int bricksAtStart = -1, emptied = 0, bricksAtEnd = -1;
    const ScriptEnd end = script.Run([&] {
        OpenVideo();
        ResetGameState();
        LoadNextLevel();
        for (uint8_t col = 0; col < FieldColumns; ++col)
            for (uint8_t row = 1; row <= FieldRows; ++row) DrawCell(col, row);
        bricksAtStart = game.bricksLeft;
        const LevelRecord before = game.level;
        for (int pass = 0; pass < 4; ++pass)
            for (uint8_t col = 0; col < FieldColumns; ++col)
                for (uint8_t row = 1; row <= FieldRows; ++row) HitCell(col, row);
        for (int col = 0; col < FieldColumns; ++col)
            for (int row = 0; row < FieldRows; ++row)
                emptied += before.cells[col][row] != 0 && game.level.cells[col][row] == 0;
        bricksAtEnd = game.bricksLeft;
    });
    if (size < size_t(LevelRecordSize)) {
        // One whole record or a read error.
        FUZZ_CHECK(end == ScriptEnded && script.exitCode == IoReadError,
                   "a %zu-byte level file gave end %d, exit %d", size, int(end), script.exitCode);
        return;
    }
    FUZZ_CHECK(end == ScriptReturned, "the level start ended with %d (exit %d)", int(end),
               script.exitCode);
    FUZZ_CHECK(bricksAtStart == emptied, "%d bricks to destroy, %d destroyed by the hits",
               bricksAtStart, emptied);
    FUZZ_CHECK(bricksAtEnd == 0, "%d bricks left with every brick destroyed", bricksAtEnd);
    FUZZ_CHECK(game.optionFrequency == data[53], "capsule frequency");
}

// The tool: show, and the round trips of its text.
void ShowLevel(const uint8_t* data, size_t size) {
    std::ostringstream out, err;
    const int code = ShowLevelFile(MemoryFile(data, size), out, err);
    if (size < size_t(LevelRecordSize)) {
        FUZZ_CHECK(code == 1 && out.str().empty(), "a %zu-byte file was shown", size);
        return;
    }
    LevelRecord level;
    LevelFromBytes(data, level);
    std::string text;
    std::vector<std::string> warnings;
    const bool written = LevelToText(level, text, warnings);
    FUZZ_CHECK(code == (written ? 0 : 1), "show exit %d", code);
    if (!written) return;
    FUZZ_CHECK(out.str() == text, "show printed another text");

    LevelRecord back;
    TextError error;
    const bool read = LevelFromText(text, back, error);
    if (warnings.empty()) {
        FUZZ_CHECK(read, "the shown text does not build: line %d: %s", error.line,
                   error.message.c_str());
        uint8_t bytes[LevelRecordSize];
        LevelToBytes(back, bytes);
        FUZZ_CHECK(std::memcmp(bytes, data, LevelRecordSize) == 0,
                   "show then build gives other bytes");
    }
    if (read) {
        std::string again;
        std::vector<std::string> moreWarnings;
        FUZZ_CHECK(LevelToText(back, again, moreWarnings), "the built level cannot be shown");
        // A text shown with warnings (a name with a line break, say) may build
        // into another name; from there on it must hold still.
        if (warnings.empty()) FUZZ_CHECK(again == text, "show, build, show gives another text");
        LevelRecord third;
        FUZZ_CHECK(LevelFromText(again, third, error),
                   "a shown text of a built level does not build");
        std::string last;
        FUZZ_CHECK(LevelToText(third, last, moreWarnings) && last == again,
                   "show and build do not settle");
        FUZZ_CHECK(back.optionFrequency == level.optionFrequency, "frequency changed");
        FUZZ_CHECK(std::memcmp(back.cells, level.cells, sizeof level.cells) == 0, "cells changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterScratchDir();
    std::filesystem::create_directory("niveaux");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartLevel(data, size);
    ShowLevel(data, size);
    return 0;
}
