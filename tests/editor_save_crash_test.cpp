// The editor's level files against crashes: killed at random moments while it
// saves, the editor leaves whole levels only, numbered without a gap, and no
// temporary files pile up; on a full disk it ends with error 101, the levels
// already there are untouched and no level file is left half-written.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "levels/level.h"
#include "platform/script/script.h"
#include "tests/support/crash.h"
#include "tests/support/support.h"

namespace {

LevelRecord Painted() {
    LevelRecord level{};
    SetLevelName(level, "ESSAI");
    level.timeLimit = 120;
    level.optionFrequency = 5;
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 1; r <= 17; ++r) Cell(level, c, r) = uint8_t(1 + (c + r) % 40);
    return level;
}

std::vector<uint8_t> PaintedBytes() {
    std::vector<uint8_t> bytes(LevelRecordSize);
    LevelToBytes(Painted(), bytes.data());
    return bytes;
}

// One save of the painted level under the first free number.
int SaveOnce(std::string* errors = nullptr) {
    Script script;
    editor = EditorState{};
    editor.level = Painted();
    const ScriptEnd end = script.Run([] { SaveLevel(); });
    if (errors) *errors = script.errorOutput;
    return end == ScriptReturned ? 0 : script.exitCode;
}

}  // namespace

TEST(EditorSaveCrash, KilledWhileSavingLeavesWholeLevelsOnly) {
    TempDir dir;
    std::filesystem::create_directory("niveaux");
    std::mt19937 random(7);
    const int saveUs = WriteTimeUs([] { SaveOnce(); });
    std::filesystem::remove_all("niveaux");
    std::filesystem::create_directory("niveaux");
    const std::vector<uint8_t> whole = PaintedBytes();
    for (int trial = 0; trial < 120; ++trial) {
        KillWhileWriting(
            [] {
                for (;;) SaveOnce();
            },
            random, 4 * saveUs);
        int levels = 0;
        while (FileExists(LevelFileName(uint16_t(levels + 1)))) ++levels;
        for (int n = 1; n <= levels; ++n)
            ASSERT_EQ(ReadFileBytes(LevelFileName(uint16_t(n))), whole)
                << "level " << n << " is broken, trial " << trial;
        auto others = OtherNames("niveaux", [levels](const std::string& name) {
            for (int n = 1; n <= levels; ++n)
                if ("niveaux/" + name == LevelFileName(uint16_t(n))) return true;
            return false;
        });
        // A save killed half-way may leave its temporary file, which the next
        // save removes: never more than one.
        ASSERT_LE(others.size(), 1u) << others.front() << ", trial " << trial;
    }
}

TEST(EditorSaveCrash, AFullDiskLeavesNoHalfWrittenLevel) {
    TempDir dir;
    std::filesystem::create_directory("disk");
    auto verdict = OnSmallDisk("disk", 64 * 1024, [&]() -> std::string {
        std::filesystem::current_path("disk");
        std::filesystem::create_directory("niveaux");
        if (SaveOnce() != 0) return "the first save failed";
        FillDisk("filler");
        std::string errors;
        const int exitCode = SaveOnce(&errors);
        if (exitCode != IoWriteError) return "exit code " + std::to_string(exitCode);
        if (errors.find("error 101") == std::string::npos ||
            errors.find("niveau.002") == std::string::npos)
            return "no clear error: " + errors;
        if (ReadFileBytes("niveaux/niveau.001") != PaintedBytes()) return "level 1 changed";
        auto others = OtherNames("niveaux", [](const std::string& n) { return n == "niveau.001"; });
        if (!others.empty()) return "left behind: " + others.front();
        return {};
    });
    if (!verdict) GTEST_SKIP() << "no private mount on this machine";
    EXPECT_EQ(*verdict, "");
}
