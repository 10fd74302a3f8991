// The editor's tests on the scripted machine: a sprite sheet whose brick
// pictures show their kind, and the designer's hand (pointer, clicks, prompts).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "display/pages.h"
#include "editor/editor.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

// A sprite sheet whose every brick picture is filled with its own kind number,
// so the screen tells which kind a block shows.
inline void WriteSheet() {
    std::vector<uint8_t> pixels(PageSize, 0), colours(768, 0);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 320; ++x) pixels[x + 320 * y] = uint8_t((y / 10) * 16 + x / 20 + 1);
    for (int i = 0; i < 256; ++i) colours[3 * i + 1] = uint8_t(i);
    WritePcx("briks.pcx", pixels.data(), colours.data());
}

// Driver coordinates: two units to a screen column.
inline Script& MouseAt(Script& s, int x, int y) {
    return s.Mouse(uint16_t(2 * x), uint16_t(y));
}
inline Script& ClickAt(Script& s, int x, int y) {
    return MouseAt(s, x, y).After(20).Click();
}

inline void Prompts(Script& s, const std::string& name = "ESSAI", const std::string& time = "120",
                    const std::string& frequency = "5") {
    s.At(0).TypeLine(name).TypeLine(time).TypeLine(frequency).After(200);
}

// The byte of the cell of column c, row r in the file.
inline size_t CellByte(int column, int row) {
    return 54 + 19 * column + (row - 1);
}

inline size_t CountLevelFiles() {
    auto listing = std::filesystem::directory_iterator("niveaux");
    return size_t(std::distance(begin(listing), end(listing)));
}

// Each test in a scratch directory with the sheet and an empty niveaux/, the
// editor's state as at a start.
class EditorRun : public ::testing::Test {
  protected:
    TempDir dir;
    void SetUp() override {
        editor = EditorState{};
        std::filesystem::create_directory("niveaux");
        WriteSheet();
    }
    ScriptEnd Run(Script& s) {
        return s.Run([] { RunEditor(); });
    }
};
