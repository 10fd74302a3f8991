// The level editor from its prompts to the saved file: painting, the bar of
// brick pictures, the first free number, Esc, and the missing mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "display/pages.h"
#include "editor/editor.h"
#include "levels/codes.h"
#include "levels/level.h"
#ifndef _WIN32
#include <fcntl.h>

#include "platform/filecalls.h"
#endif
#include "platform/platform.h"
#include "platform/script/script.h"
#include "tests/editor_fixture.h"
#include "tests/support/support.h"

namespace {

// Plays whole editor sessions on the scripted machine and checks what they leave behind. A test
// queues prompts, pointer moves and clicks on a Script, Run plays them through RunEditor, and then
// the saved bytes, the screen, the printed lines, the exit code and the global editor state are
// compared with what is expected. SetUp prepares the directory once per test, so a test that loops
// over cases rebuilds niveaux/ itself before each one. The tests of file errors swap entries of
// the global fileCalls before Run and must put the system's own calls back afterwards.
class EditorTest : public EditorRun {
  protected:
#ifndef _WIN32
    void TearDown() override {
        // A failed ASSERT returns from the test body before its own restore is reached; restoring
        // here as well keeps a failing call out of the tests that follow.
        fileCalls = SystemFileCalls();
    }
#endif
};

TEST_F(EditorTest, ASessionFromThePromptsToTheSavedFile) {
    Script s;
    Prompts(s, std::string(60, 'N').replace(0, 10, "le niveau "), "70000", "300");
    ClickAt(s, 310, 5);   // forward: the bar shows kinds 12 to 23
    ClickAt(s, 105, 5);   // slot 3: kind 15
    ClickAt(s, 150, 15);  // column 7, row 1
    // A trail: the held button paints every cell the pointer passes, once per pass.
    MouseAt(s, 5, 25).After(20).Buttons(ButtonsLeft).After(60);
    MouseAt(s, 45, 25).After(60);
    MouseAt(s, 85, 28).After(60).Buttons(ButtonsNone).After(20);
    ClickAt(s, 100, 185);  // row 18 cannot be painted
    ClickAt(s, 319, 179);  // column 15, row 17: the last cell that can
    ClickAt(s, 5, 5);      // back: the bar shows kinds 0 to 11
    ClickAt(s, 50, 5);     // slot 0: the eraser
    ClickAt(s, 45, 22);    // erases column 2, row 2
    s.After(100).RightClick().After(100).Click();

    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_FALSE(s.graphicsMode);

    std::vector<uint8_t> expected(LevelRecordSize, 0);
    std::string name = "LE NIVEAU " + std::string(40, 'N');  // cut to 50, in capitals
    expected[0] = 50;
    std::copy(name.begin(), name.end(), expected.begin() + 1);
    expected[51] = 70000 & 0xFF;  // the low 16 bits: 4464
    expected[52] = (70000 >> 8) & 0xFF;
    expected[53] = 300 & 0xFF;  // the low 8 bits: 44
    expected[CellByte(7, 1)] = 15;
    expected[CellByte(0, 2)] = 15;
    expected[CellByte(4, 2)] = 15;
    expected[CellByte(15, 17)] = 15;
    EXPECT_EQ(ReadFileBytes("niveaux/niveau.001"), expected);

    const uint8_t* screen = s.Screen();
    auto at = [&](int x, int y) { return screen[x + 320 * y]; };
    EXPECT_EQ(at(140, 10), 15);  // column 7, row 1
    EXPECT_EQ(at(159, 19), 15);
    EXPECT_EQ(at(40, 20), 0);  // erased
    EXPECT_EQ(at(20, 20), 0);  // the trail skipped column 1
    EXPECT_EQ(at(300, 170), 15);
    EXPECT_EQ(at(100, 185), 0);
    EXPECT_EQ(at(0, 0), 10);   // back button
    EXPECT_EQ(at(300, 0), 9);  // forward button
    EXPECT_EQ(at(60, 0), 1);   // slot 1 shows kind 1
    EXPECT_EQ(at(40, 0), 0);   // slot 0, the eraser, is blank
    EXPECT_EQ(ReadScreenText(screen, 21, 2, 3), "000");
}

TEST_F(EditorTest, NotANumberIsStoredAsZero) {
    Script s;
    Prompts(s, "", "abc", "-");
    s.RightClick().After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    std::vector<uint8_t> bytes = ReadFileBytes("niveaux/niveau.001");
    ASSERT_EQ(bytes.size(), size_t(LevelRecordSize));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[51] | bytes[52] << 8, 0);
    EXPECT_EQ(bytes[53], 0);
}

TEST_F(EditorTest, TheBarScrollsSelectsAndHasDeadStrips) {
    struct Case {
        int x, y;
        uint8_t scroll, kind;
    };
    // Before each click the bar is scrolled to 1 (kinds 12 to 23) and kind 15 selected.
    const Case cases[] = {
        {40, 5, 1, 15},  {30, 5, 1, 15},  {20, 5, 1, 15},   {19, 5, 0, 15},
        {280, 5, 1, 15}, {290, 5, 1, 15}, {300, 5, 1, 15},  {301, 5, 2, 15},
        {41, 5, 1, 12},  {279, 5, 1, 23}, {150, 10, 1, 17}, {0, 0, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        editor = EditorState{};
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        Script s;
        Prompts(s);
        ClickAt(s, 310, 5);
        ClickAt(s, 105, 5);
        ClickAt(s, c.x, c.y);
        s.After(100).RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(editor.paletteScroll, c.scroll);
        EXPECT_EQ(editor.selectedKind, c.kind);
        // A click on the bar paints nothing.
        std::vector<uint8_t> bytes = ReadFileBytes("niveaux/niveau.001");
        ASSERT_EQ(bytes.size(), size_t(LevelRecordSize));
        for (int i = 54; i < LevelRecordSize; ++i) ASSERT_EQ(bytes[i], 0) << i;
        char number[4];
        std::snprintf(number, sizeof number, "%03d", c.kind);
        EXPECT_EQ(ReadScreenText(s.Screen(), 21, 2, 3), number);
    }
}

TEST_F(EditorTest, TheBarStopsAtKind251) {
    Script s;
    Prompts(s);
    for (int i = 0; i < 21; ++i) ClickAt(s, 315, 3);
    ClickAt(s, 270, 5);   // slot 11
    ClickAt(s, 10, 185);  // nothing
    ClickAt(s, 10, 150);  // column 0, row 15
    s.After(100).RightClick().After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(editor.paletteScroll, 20);
    EXPECT_EQ(editor.selectedKind, 251);
    const uint8_t* screen = s.Screen();
    EXPECT_EQ(screen[260], 251);  // slot 11
    EXPECT_EQ(screen[40], 240);   // slot 0
    EXPECT_EQ(ReadScreenText(screen, 21, 2, 3), "251");
    std::vector<uint8_t> bytes = ReadFileBytes("niveaux/niveau.001");
    ASSERT_EQ(bytes.size(), size_t(LevelRecordSize));
    EXPECT_EQ(bytes[CellByte(0, 15)], 251);
}

TEST_F(EditorTest, SavesUnderTheFirstFreeNumber) {
    struct Case {
        std::vector<int> present;
        const char* saved;
    };
    const Case cases[] = {
        {{}, "niveaux/niveau.001"},
        {{1, 2, 4}, "niveaux/niveau.003"},
        {{1, 2, 3}, "niveaux/niveau.004"},
        {{2}, "niveaux/niveau.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        for (int n : c.present) WriteFileBytes(LevelFileName(uint16_t(n)), std::string(358, 'x'));
        Script s;
        Prompts(s, "NEUF");
        s.RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        std::vector<uint8_t> bytes = ReadFileBytes(c.saved);
        ASSERT_EQ(bytes.size(), size_t(LevelRecordSize));
        EXPECT_EQ(bytes[0], 4);
        for (int n : c.present)  // the levels already there are left alone
            EXPECT_EQ(ReadFileBytes(LevelFileName(uint16_t(n))),
                      std::vector<uint8_t>(358, uint8_t('x')));
    }
}

// A name that exists but is not a level the game can open stops the save with
// the open's error: a level saved past it would never be played.
#ifndef _WIN32
// The POSIX system calls made to fail.
TEST_F(EditorTest, ANameThatIsNoLevelStopsTheSave) {
    struct Case {
        const char* what;
        void (*make)();
        uint16_t exitCode;
    };
    const Case cases[] = {
        {"a directory", [] { std::filesystem::create_directory("niveaux/niveau.002"); },
         IoAccessDenied},
        {"a link that leads nowhere",
         [] { std::filesystem::create_symlink("nowhere", "niveaux/niveau.002"); }, IoFileNotFound},
        {"a file that cannot be read",
         [] {
             WriteFileBytes("niveaux/niveau.002", std::string(358, 'x'));
             fileCalls.open = [](const char* path, int flags, mode_t mode) {
                 if (std::string(path) == "niveaux/niveau.002") {
                     errno = EACCES;
                     return -1;
                 }
                 return open(path, flags, mode);
             };
         },
         IoAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        WriteFileBytes("niveaux/niveau.001", std::string(358, 'x'));
        c.make();
        Script s;
        Prompts(s, "NEUF");
        s.RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        fileCalls = SystemFileCalls();
        EXPECT_EQ(s.exitCode, c.exitCode);
        EXPECT_EQ(s.errorOutput, "zelvanor-editor: error " + std::to_string(c.exitCode) +
                                     " opening \"niveaux/niveau.002\"\n");
        EXPECT_EQ(CountLevelFiles(), 2u) << "nothing written";
    }
}
#endif

// What another program puts under the name between the probe and the save.
enum Appearing { AppearingLevel, AppearingDirectory };
Appearing appearing;
int appeared;

// Only another editor's level moves the save on to the next number; anything
// else that took the name stops it.
#ifndef _WIN32
// The POSIX system calls made to fail.
TEST_F(EditorTest, ANumberTakenSinceTheProbe) {
    struct Case {
        Appearing what;
        uint16_t exitCode;
        const char* saved;
    };
    const Case cases[] = {{AppearingLevel, 0, "niveaux/niveau.003"},
                          {AppearingDirectory, IoAccessDenied, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        WriteFileBytes("niveaux/niveau.001", std::string(358, 'x'));
        appearing = c.what;
        appeared = 0;
        fileCalls.renameNoReplace = [](const char* from, const char* to) {
            if (appeared++ == 0) {
                if (appearing == AppearingLevel) {
                    WriteFileBytes(to, std::string(358, 'y'));
                } else {
                    std::filesystem::create_directory(to);
                }
            }
            return SystemFileCalls().renameNoReplace(from, to);
        };
        Script s;
        Prompts(s, "NEUF");
        s.RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        fileCalls = SystemFileCalls();
        EXPECT_EQ(s.exitCode, c.exitCode);
        if (c.saved) {
            EXPECT_EQ(ReadFileBytes("niveaux/niveau.002"), std::vector<uint8_t>(358, 'y'));
            std::vector<uint8_t> bytes = ReadFileBytes(c.saved);
            ASSERT_EQ(bytes.size(), size_t(LevelRecordSize));
            EXPECT_EQ(bytes[0], 4);
            EXPECT_EQ(CountLevelFiles(), 3u) << "no temporary file left behind";
        } else {
            EXPECT_TRUE(std::filesystem::is_directory("niveaux/niveau.002"));
            EXPECT_EQ(CountLevelFiles(), 2u) << "nothing written";
        }
    }
}
#endif

// A USB stick or a shared folder: no hard links, no exclusive rename. The
// level is saved all the same.
#ifndef _WIN32
// The POSIX system calls made to fail.
TEST_F(EditorTest, SavesOnAFileSystemWithoutHardLinks) {
    fileCalls.renameNoReplace = [](const char*, const char*) {
        errno = EINVAL;
        return -1;
    };
    fileCalls.link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    WriteFileBytes("niveaux/niveau.001", std::string(358, 'x'));
    Script s;
    Prompts(s, "CLE USB");
    s.RightClick().After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    fileCalls = SystemFileCalls();
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_EQ(s.errorOutput, "");
    std::vector<uint8_t> bytes = ReadFileBytes("niveaux/niveau.002");
    ASSERT_EQ(bytes.size(), size_t(LevelRecordSize));
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 8), "CLE USB");
    EXPECT_EQ(CountLevelFiles(), 2u);
}
#endif

TEST_F(EditorTest, AFailedSaveEndsWithItsErrorAndLeavesNoFile) {
    std::filesystem::remove_all("niveaux");
    Script s;
    Prompts(s);
    s.RightClick().After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, IoPathNotFound);
    EXPECT_EQ(s.errorOutput, "zelvanor-editor: error 3 opening \"niveaux/niveau.001\"\n");
    EXPECT_FALSE(std::filesystem::exists("niveaux"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);  // only the sheet
}

TEST_F(EditorTest, EscQuitsWithoutSaving) {
    Script s;
    Prompts(s, "ESC");
    ClickAt(s, 100, 50);
    s.After(100).EscDown().After(50).EscUp();
    s.After(100).RightClick().After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_FALSE(s.graphicsMode);
    EXPECT_TRUE(std::filesystem::is_empty("niveaux"));
    EXPECT_EQ(s.textOutput, "");  // no "saved" line
}

TEST_F(EditorTest, EscDuringThePromptsIsOnlyAnIgnoredKey) {
    Script s;
    s.At(0)
        .TypeLine(
            "A\x1b"
            "B")
        .TypeLine("1")
        .TypeLine("1")
        .After(200)
        .RightClick()
        .After(100)
        .Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    std::vector<uint8_t> bytes = ReadFileBytes("niveaux/niveau.001");
    ASSERT_EQ(bytes.size(), size_t(LevelRecordSize));
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + bytes[0]), "AB");
}

TEST_F(EditorTest, WithoutAMouseItEndsAtOnceInGraphicsMode) {
    Script s;
    s.NoMouse();
    Prompts(s);
    s.RightClick().After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_TRUE(s.graphicsMode);
    EXPECT_LT(s.nowMs, 100);  // before any prompt
    EXPECT_TRUE(std::filesystem::is_empty("niveaux"));
}

TEST_F(EditorTest, SaysWhereItSavedAndWarnsOfATimeThatEndsEveryServe) {
    struct Case {
        int levelsBefore;
        std::string time;
        std::string warning;  // "" when none
    };
    const Case cases[] = {
        {0, "120", ""},
        {30, "32767", ""},                           // the longest limit the game reads as positive
        {30, "", "has a time limit of 0 seconds:"},  // Enter through the prompt
        {4, "40000", "has a time limit of 40000 seconds, which the game reads as -25536:"},
        {4, "65536", "has a time limit of 0 seconds:"},  // the low 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        for (int n = 1; n <= c.levelsBefore; ++n)
            WriteFileBytes(LevelFileName(uint16_t(n)), std::string(358, 'x'));
        Script s;
        Prompts(s, "NEUF", c.time);
        s.RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        const uint16_t number = uint16_t(c.levelsBefore + 1);
        const std::string file = LevelFileName(number);
        ASSERT_EQ(ReadFileBytes(file).size(), size_t(LevelRecordSize));  // saved all the same

        // One line, whose code brings a player to the level just saved.
        const std::string start =
            "saved level " + std::to_string(number) + " as " + file + ", level code ";
        ASSERT_EQ(s.textOutput.rfind(start, 0), 0u) << s.textOutput;
        const std::string code = s.textOutput.substr(start.size());
        ASSERT_EQ(code.size(), 5u) << s.textOutput;
        EXPECT_EQ(code[4], '\n');
        EXPECT_EQ(LevelFromCode(code.substr(0, 4)), number);

        if (c.warning.empty()) {
            EXPECT_EQ(s.errorOutput, "");
        } else {
            EXPECT_NE(
                s.errorOutput.find("warning: level " + std::to_string(number) + " " + c.warning),
                std::string::npos)
                << s.errorOutput;
            EXPECT_NE(s.errorOutput.find("times out the moment it is served"), std::string::npos);
            EXPECT_EQ(std::count(s.errorOutput.begin(), s.errorOutput.end(), '\n'), 1);
        }
    }
}

// The level prompt and the console's jump reach levels 1 to 999: the last
// of them is saved with its code, the next without.
TEST_F(EditorTest, LevelCodesReachLevel999) {
    struct Case {
        int levelsBefore;
        std::string line;   // on stdout
        std::string strip;  // the strip's second line
    };
    const Case cases[] = {
        {998, "saved level 999 as niveaux/niveau.999, level code " + MakeLevelCode(999) + "\n",
         "PASSWORD : " + MakeLevelCode(999)},
        {999, "saved level 1000 as niveaux/niveau.1000 (no level code: codes reach level 999)\n",
         "PAS DE PASSWORD : LES CODES VONT JUSQU AU NIVEAU 999."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelsBefore);
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        for (int n = 1; n <= c.levelsBefore; ++n)
            WriteFileBytes(LevelFileName(uint16_t(n)), std::string(358, 'x'));
        Script s;
        Prompts(s, "LOIN");
        s.RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        EXPECT_EQ(s.textOutput, c.line);
        std::string strip = ReadScreenText(s.Screen(), 0, 187, 53);
        strip.erase(strip.find_last_not_of(' ') + 1);
        EXPECT_EQ(strip, c.strip);
    }
}

TEST_F(EditorTest, WithoutTheSpriteSheetItSaysSoAndStopsBeforeAnyWindow) {
    std::filesystem::remove("briks.pcx");
    Script s;
    Prompts(s);
    s.RightClick().After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_FALSE(s.graphicsMode);
    EXPECT_EQ(s.textOutput, "");
    const std::string& line = s.errorOutput;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_EQ(line.rfind("zelvanor-editor: briks.pcx", 0), 0u) << line;
#ifdef _WIN32
    // A player of the Windows folder has no source tree: the folder again.
    EXPECT_NE(line.find("is missing in " + dir.path + ": the data folder"), std::string::npos)
        << line;
    EXPECT_NE(line.find("unzip the whole folder zelvanor-"), std::string::npos) << line;
    EXPECT_EQ(line.find("./play"), std::string::npos) << line;
#else
    EXPECT_NE(line.find("is missing in " + dir.path + ";"), std::string::npos) << line;
    EXPECT_NE(line.find("./play editor"), std::string::npos) << line;
#endif
    EXPECT_TRUE(std::filesystem::is_empty("niveaux"));
}

}  // namespace
