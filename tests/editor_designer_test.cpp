// The designer's editor: a level opened, undone and redone and saved in
// place with its backup, the warnings before a save, the strip, a try of the
// level in the game and back, the checker's verdict, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor.h"
#include "levels/codes.h"
#include "levels/level.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "tests/editor_fixture.h"
#include "tests/support/support.h"

namespace {

constexpr uint8_t KeyUndo = 26, KeyRedo = 25;  // Ctrl+Z, Ctrl+Y
constexpr uint8_t ScanF1 = 59, ScanF2 = 60, ScanF5 = 63, ScanF6 = 64;

struct CellKind {
    int column, row;
    uint8_t kind;
};

std::vector<uint8_t> LevelBytes(const std::string& name, uint16_t time, uint8_t frequency,
                                const std::vector<CellKind>& cells) {
    std::vector<uint8_t> bytes(LevelRecordSize, 0);
    bytes[0] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), bytes.begin() + 1);
    bytes[51] = uint8_t(time & 0xFF);
    bytes[52] = uint8_t(time >> 8);
    bytes[53] = frequency;
    for (const CellKind& c : cells) bytes[CellByte(c.column, c.row)] = c.kind;
    return bytes;
}

// Level 31 of the tests: two bricks to break.
const std::vector<uint8_t> Level31 = LevelBytes("VINGT ET UN", 90, 7, {{3, 4, 5}, {10, 10, 12}});

// A plain brick walled in by solid bricks: no ball ever reaches it.
const std::vector<uint8_t> Sealed = LevelBytes("SCELLE", 60, 0,
                                               {{6, 4, 4},
                                                {7, 4, 4},
                                                {8, 4, 4},
                                                {6, 5, 4},
                                                {7, 5, 1},
                                                {8, 5, 4},
                                                {6, 6, 4},
                                                {7, 6, 4},
                                                {8, 6, 4}});

void KeepEach(Script& s) {
    s.At(0).TypeLine("").TypeLine("").TypeLine("").After(200);
}

std::string StripLine(const Script& s, int y) {
    std::string text = ReadScreenText(s.Screen(), 0, y, 53);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class DesignerTest : public EditorRun {
  protected:
    void SetUp() override {
        EditorRun::SetUp();
        WriteFileBytes(LevelFileName(31), std::string(Level31.begin(), Level31.end()));
    }
};

TEST_F(DesignerTest, OpenedChangedUndoneRedoneAndSavedInPlace) {
    struct Case {
        const char* argument;
        std::vector<std::string> answers;  // to the three prompts
        std::vector<uint8_t> header;       // bytes 0 to 53 expected
        bool shiftRedo;                    // the redo is Ctrl+Shift+Z, not Ctrl+Y
    };
    const std::vector<uint8_t> kept(Level31.begin(), Level31.begin() + 54);
    std::vector<uint8_t> changed = LevelBytes("NOUVEAU", 90, 9, {});
    changed.resize(54);
    const Case cases[] = {
        {"31", {"", "", ""}, kept, false},
        {"niveaux/niveau.031", {"", "", ""}, kept, false},
        {"31", {"nouveau", "", "9"}, changed, false},
        {"31", {"", "", ""}, kept, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument + std::string(" ") + c.answers[0] +
                     (c.shiftRedo ? " Ctrl+Shift+Z" : ""));
        std::filesystem::remove("niveaux/niveau.031.bak");
        WriteFileBytes(LevelFileName(31), std::string(Level31.begin(), Level31.end()));
        editor = EditorState{};
        Script s;
        s.Arguments({c.argument});
        s.At(0).TypeLine(c.answers[0]).TypeLine(c.answers[1]).TypeLine(c.answers[2]).After(200);
        ClickAt(s, 105, 5);   // slot 3: kind 3
        ClickAt(s, 150, 15);  // a stroke of one cell: column 7, row 1
        // A stroke of three cells, one step of undo: row 5, columns 0, 2 and 4.
        MouseAt(s, 5, 55).After(20).Buttons(ButtonsLeft).After(60);
        MouseAt(s, 45, 55).After(60);
        MouseAt(s, 85, 55).After(60).Buttons(ButtonsNone).After(20);
        s.Key(KeyUndo).After(100).Key(KeyUndo).After(100);
        if (c.shiftRedo)
            s.HoldShiftKeys(ShiftHeldRight | CtrlHeld).After(20).Key(KeyUndo).After(100);
        else
            s.Key(KeyRedo).After(100);
        s.HoldShiftKeys(0).RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);

        std::vector<uint8_t> expected = Level31;
        std::copy(c.header.begin(), c.header.end(), expected.begin());
        expected[CellByte(7, 1)] = 3;
        EXPECT_EQ(ReadFileBytes("niveaux/niveau.031"), expected);
        EXPECT_EQ(ReadFileBytes("niveaux/niveau.031.bak"), Level31);
        EXPECT_EQ(CountLevelFiles(), 2u) << "no new number";
        EXPECT_EQ(s.textOutput, "saved level 31 in place as niveaux/niveau.031, level code " +
                                    MakeLevelCode(31) +
                                    "; the previous version is kept as niveaux/niveau.031.bak\n");
        EXPECT_EQ(s.errorOutput, "");
        // The field was painted as saved.
        EXPECT_EQ(s.Screen()[60 + 320 * 40], 5);
        EXPECT_EQ(s.Screen()[200 + 320 * 100], 12);
    }
}

TEST_F(DesignerTest, TheStripShowsThePointersCellAndTheHelpAndF2SavesANewLevel) {
    Script s;
    s.Arguments({"31"});
    KeepEach(s);
    MouseAt(s, 65, 45).After(100);  // column 3, row 4: kind 5
    s.ExtendedKey(ScanF1).After(100);
    s.ExtendedKey(ScanF2).After(100).Click();
    std::string before[3];  // the strip until the save
    s.onFrame = [&](uint64_t) {
        if (!FileExists("niveaux/niveau.001"))
            for (int line = 0; line < 3; ++line) before[line] = StripLine(s, 181 + 6 * line);
        return true;
    };
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(before[0], "C 03 R 04 : 005 MULTI       F1 AIDE F2 NOUVEAU NIVEAU");
    EXPECT_EQ(before[1], "CTRL Z ANNULE  CTRL Y REFAIT  F5 ESSAI  F6 VERDICT");
    EXPECT_EQ(before[2], "CLIC DROIT ENREGISTRE  F2 NOUVEAU NIVEAU  ESC QUITTE");
    EXPECT_EQ(StripLine(s, 181), "NIVEAU 001 ENREGISTRE SOUS NIVEAUX/NIVEAU.001");
    EXPECT_EQ(StripLine(s, 187), "PASSWORD : " + MakeLevelCode(1));
    // Saved as the first free number; the level opened is left alone.
    EXPECT_EQ(ReadFileBytes("niveaux/niveau.001"), Level31);
    EXPECT_EQ(ReadFileBytes("niveaux/niveau.031"), Level31);
    EXPECT_FALSE(FileExists("niveaux/niveau.031.bak"));
    EXPECT_EQ(s.textOutput.rfind("saved level 1 as niveaux/niveau.001", 0), 0u) << s.textOutput;
}

// After a save the strip says where the level went and the code the game's
// PASSWORD ? takes, in either editor, until a click or a key that comes after
// the save: a player who started the editor from a menu sees no terminal.
TEST_F(DesignerTest, TheSavedLevelsNumberAndCodeStayUntilAClickOrAKey) {
    enum Then { Nothing, AClick, AKey };
    struct Case {
        const char* what;
        bool opened;       // level 31 opened and saved in place, else a new level
        bool typedBefore;  // a key typed while editing, which the editing never reads
        Then then;
        ScriptEnd end;
        std::string first, second;
    };
    const std::string newLine = "NIVEAU 001 ENREGISTRE SOUS NIVEAUX/NIVEAU.001";
    const Case cases[] = {
        {"a new level, then a click", false, false, AClick, ScriptEnded, newLine,
         "PASSWORD : " + MakeLevelCode(1)},
        {"a new level, then a key", false, false, AKey, ScriptEnded, newLine,
         "PASSWORD : " + MakeLevelCode(1)},
        {"a key typed before the save", false, true, Nothing, ScriptStalled, newLine,
         "PASSWORD : " + MakeLevelCode(1)},
        {"level 31 in place, then a click", true, false, AClick, ScriptEnded,
         "NIVEAU 031 ENREGISTRE, ANCIENNE VERSION EN .BAK", "PASSWORD : " + MakeLevelCode(31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor = EditorState{};
        std::filesystem::remove("niveaux/niveau.001");
        Script s;
        if (c.opened) {
            s.Arguments({"31"});
            KeepEach(s);
        } else {
            Prompts(s, "SAUVE", "100", "3");
        }
        ClickAt(s, 65, 5);
        ClickAt(s, 150, 95);
        if (c.typedBefore) s.Type("a").After(100);
        s.RightClick().After(200);
        if (c.then == AClick) s.Click();
        if (c.then == AKey) s.Type(" ");
        ASSERT_EQ(Run(s), c.end);
        EXPECT_EQ(s.graphicsMode, c.end != ScriptEnded) << "the lines were left too soon";
        EXPECT_EQ(StripLine(s, 181), c.first);
        EXPECT_EQ(StripLine(s, 187), c.second);
        EXPECT_EQ(StripLine(s, 193), "UN CLIC OU UNE TOUCHE POUR FINIR.");
        EXPECT_EQ(s.textOutput.rfind("saved level", 0), 0u) << s.textOutput;
    }
}

// Keys the first editor ignored, and that the designer's editor still
// ignores, leave its session as it was: the same screen, the same file.
TEST_F(DesignerTest, WithoutAnArgumentOtherKeysChangeNothing) {
    std::vector<uint8_t> screens[2], files[2];
    for (int typed = 0; typed < 2; ++typed) {
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        editor = EditorState{};
        Script s;
        Prompts(s, "PAREIL", "100", "3");
        ClickAt(s, 105, 5);
        ClickAt(s, 150, 95);
        if (typed) s.Type("az1 ").Key(13).Key(8).ExtendedKey(72).ExtendedKey(67).After(100);
        ClickAt(s, 70, 125);
        s.After(100).RightClick().After(100).Click();
        s.onFrame = [&](uint64_t) {
            if (!FileExists("niveaux/niveau.001"))
                screens[typed].assign(s.Screen(), s.Screen() + PageSize);
            return true;
        };
        ASSERT_EQ(Run(s), ScriptEnded);
        files[typed] = ReadFileBytes("niveaux/niveau.001");
        EXPECT_EQ(s.errorOutput, "");
    }
    EXPECT_EQ(files[1], files[0]);
    EXPECT_TRUE(screens[1] == screens[0]);
    // No strip below the field.
    EXPECT_TRUE(std::all_of(screens[1].begin() + 320 * 180, screens[1].end(),
                            [](uint8_t p) { return p == 0; }));
}

TEST_F(DesignerTest, ASaveIsWarnedOfFirst) {
    struct Case {
        const char* what;
        std::vector<uint8_t> level;
        std::string time;  // typed at the prompt
        int rightClicks;
        std::string note;  // the warning
    };
    const std::vector<uint8_t> walls = LevelBytes("MURS", 90, 0, {{2, 2, 4}, {3, 3, 30}});
    const Case cases[] = {
        {"time 0", Level31, "0", 1, "TEMPS 0 : TIME UP AU SERVICE. ENCORE : ENREGISTRE"},
        {"time 0, saved", Level31, "0", 2, ""},
        {"negative time", Level31, "40000", 1,
         "TEMPS 40000 : TIME UP AU SERVICE. ENCORE : ENREGISTRE"},
        {"nothing to break", walls, "", 1, "RIEN A CASSER : NIVEAU SAUTE. ENCORE : ENREGISTRE"},
        {"nothing to break, saved", walls, "", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor = EditorState{};
        std::filesystem::remove("niveaux/niveau.031.bak");
        WriteFileBytes(LevelFileName(31), std::string(c.level.begin(), c.level.end()));
        Script s;
        s.Arguments({"31"});
        s.At(0).TypeLine("").TypeLine(c.time).TypeLine("").After(200);
        for (int i = 0; i < c.rightClicks; ++i) s.RightClick().After(100);
        s.Click();  // the saved lines left
        s.EscDown().After(50).EscUp();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        if (c.note.empty()) {
            EXPECT_TRUE(FileExists("niveaux/niveau.031.bak"));
            EXPECT_EQ(ReadFileBytes("niveaux/niveau.031.bak"), c.level);
        } else {
            EXPECT_EQ(StripLine(s, 187), c.note);
            EXPECT_FALSE(FileExists("niveaux/niveau.031.bak"));
            EXPECT_EQ(ReadFileBytes("niveaux/niveau.031"), c.level) << "nothing saved";
        }
    }
}

TEST_F(DesignerTest, ATryComesBackToTheEditorAsItWas) {
    struct Case {
        const char* what;
        std::string time;  // typed at the prompt
        std::vector<uint8_t> level;
        int clicks;  // at the serves and the closing message
        bool esc;
        std::string note;
    };
    const std::vector<uint8_t> walls = LevelBytes("MURS", 90, 0, {{2, 2, 4}});
    const Case cases[] = {
        {"Esc during play", "", Level31, 2, true, "ESSAI ARRETE PAR ESC."},
        // Each serve times out after a second: three lives, then GAME OVER...
        {"game over", "1", Level31, 7, false, "ESSAI : GAME OVER."},
        // The game would go straight on: BRAVO ! at once.
        {"nothing to break", "", walls, 1, false, "ESSAI : NIVEAU TERMINE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor = EditorState{};
        WriteFileBytes(LevelFileName(31), std::string(c.level.begin(), c.level.end()));
        std::filesystem::remove("niveaux/niveau.031.bak");
        Script s;
        s.Arguments({"31"});
        s.At(0).TypeLine("").TypeLine(c.time).TypeLine("").After(200);
        ClickAt(s, 310, 5);  // forward: kinds 12 to 23
        ClickAt(s, 270, 5);  // kind 23, a wall: a level without bricks stays so
        ClickAt(s, 10, 25);  // column 0, row 2: one step of undo
        MouseAt(s, 10, 35).After(100);
        s.ExtendedKey(ScanF5).After(300);
        // The clicks of the serves land on the bar's dead strip once back.
        for (int i = 0; i < c.clicks; ++i) ClickAt(s, 25, 5).After(i + 1 < c.clicks ? 1500 : 200);
        if (c.esc) s.EscDown().After(50).EscUp().After(200);
        s.After(500);
        s.Key(KeyUndo).After(200);  // the paint before the try is undone
        s.RightClick().After(200).RightClick().After(100).Click();  // the second after a warning
        std::string note;  // the strip's note once back from the try
        s.onFrame = [&](uint64_t) {
            if (editor.note.rfind("ESSAI", 0) == 0) note = editor.note;
            return true;
        };
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(editor.selectedKind, 23);
        EXPECT_EQ(editor.paletteScroll, 1);
        // The history came through the try: its one step was undone, and the
        // field saved is the one opened.
        const std::vector<uint8_t> saved = ReadFileBytes("niveaux/niveau.031");
        ASSERT_EQ(saved.size(), c.level.size());
        EXPECT_TRUE(std::equal(saved.begin() + 54, saved.end(), c.level.begin() + 54));
        EXPECT_FALSE(FileExists("zelvanor.top")) << "no score is saved";
        EXPECT_EQ(s.Screen()[300], 9);  // the bar is back
    }
}

// The status line of a try: an opened level's code, and marks as wide as a
// code for a new level, so that its items stay apart.
TEST_F(DesignerTest, ATryShowsTheLevelsCodeOrMarksForANewLevel) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string code;
    };
    const Case cases[] = {
        {"level 31 opened", {"31"}, "P : " + MakeLevelCode(31) + "."},
        {"a new level", {}, "P : ????."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor = EditorState{};
        Script s;
        s.Arguments(c.arguments);
        if (c.arguments.empty())
            Prompts(s);
        else
            KeepEach(s);
        ClickAt(s, 65, 5);   // kind 1, a plain brick
        ClickAt(s, 10, 25);  // at column 0, row 2: a new level has one to break
        MouseAt(s, 10, 35).After(100);
        s.ExtendedKey(ScanF5).After(300);
        ClickAt(s, 25, 5).After(1500);  // READY ?
        ClickAt(s, 25, 5).After(300);   // the launch
        s.EscDown().After(50).EscUp().After(500);
        s.EscDown().After(50).EscUp().After(100).RightClick();
        std::string status;   // the status line during the try
        std::string pointer;  // the strip's first line once back
        uint8_t painted = 0;  // the cell painted before the try, once back
        s.onFrame = [&](uint64_t) {
            const std::string item = ReadScreenText(s.Screen(), 200, 2, 10);
            if (item.rfind("P : ", 0) == 0) status = item;
            if (editor.note.rfind("ESSAI", 0) == 0) {
                pointer = StripLine(s, 181);
                painted = s.Screen()[5 + 320 * 25];
            }
            return true;
        };
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(status, c.code + " ");
        // Back as it was: the field drawn again, the pointer where it was left.
        EXPECT_EQ(painted, 1);
        EXPECT_EQ(pointer, "C 00 R 03 : 000 VIDE        F1 AIDE F2 NOUVEAU NIVEAU");
    }
}

// The checker plays in another program while the editor goes on: the test's
// frames wait for it in real time, so that the verdict arrives in the session.
TEST_F(DesignerTest, TheCheckersVerdictAndTheCellsItNames) {
    struct Case {
        const char* what;
        std::vector<uint8_t> level;
        std::string verdict;
        std::string numbers;  // the start of the note line
        bool marked;          // column 7, row 5 framed
    };
    const Case cases[] = {
        {"clearable", Level31, "VERDICT : JOUABLE", "RESOLU 10/10 MEDIANE ", false},
        {"sealed", Sealed, "VERDICT : IMPOSSIBLE : 1 BRIQUES JAMAIS TOUCHEES",
         "RESOLU 0/10 MEDIANE   S LIMITE 60 S INTOUCHEES 1", true},
    };
    // The level tool beside the tests holds back until the cell is painted,
    // so that the paint comes while the checker plays however fast it is.
    KeptEnvironment gate({"ZELVANOR_HELD_GATE"});
    const std::string open = dir.path + "/open";
    setenv("ZELVANOR_HELD_GATE", open.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor = EditorState{};
        WriteFileBytes(LevelFileName(31), std::string(c.level.begin(), c.level.end()));
        std::filesystem::remove(open);
        Script s;
        s.Arguments({"31"});
        KeepEach(s);
        ClickAt(s, 85, 5);  // kind 2
        s.ExtendedKey(ScanF6).After(30);
        ClickAt(s, 310, 185);  // under the strip: nothing
        ClickAt(s, 310, 175);  // column 15, row 17, painted while the checker plays
        s.After(300000).EscDown().After(50).EscUp();
        bool paintedWhileChecking = false;
        s.onFrame = [&](uint64_t) {
            if (editor.checking) {
                paintedWhileChecking |= Cell(editor.level, 15, 17) == 2;
                if (paintedWhileChecking && !FileExists(open)) WriteFileBytes(open, "");
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        };
        s.TimeLimitMs(400000);
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_TRUE(paintedWhileChecking) << "the editor went on while the checker played";
        EXPECT_EQ(StripLine(s, 193), c.verdict);
        EXPECT_EQ(StripLine(s, 187).substr(0, c.numbers.size()), c.numbers);
        const uint8_t* screen = s.Screen();
        EXPECT_EQ(screen[140 + 320 * 50] == 38, c.marked);  // the frame's corner
        EXPECT_EQ(screen[159 + 320 * 59] == 38, c.marked);
        EXPECT_EQ(screen[150 + 320 * 55], c.level[CellByte(7, 5)]);  // the cell within
    }
}

// Every verdict the checker gives, in the editor's words, whole on the strip.
TEST(EditorVerdict, EachVerdictInFrenchWithinTheStrip) {
    struct Case {
        const char* outcome;  // the checker's "outcome" line, after the word
        const char* says;     // the strip's verdict line
    };
    const Case cases[] = {
        {"ok - 0", "VERDICT : JOUABLE"},
        {"nothing - 0", "VERDICT : RIEN A CASSER"},
        {"uncleared unhit 190", "VERDICT : IMPOSSIBLE : 190 BRIQUES JAMAIS TOUCHEES"},
        {"uncleared circles 10", "VERDICT : IMPOSSIBLE : BALLE EN BOUCLE (10 PARTIES)"},
        {"uncleared timeup 30", "VERDICT : IMPOSSIBLE : TIME UP 30 FOIS"},
        {"uncleared trapped 10", "VERDICT : IMPOSSIBLE : BALLE COINCEE (10 PARTIES)"},
        {"uncleared - 0", "VERDICT : IMPOSSIBLE"},
        {"circles circles 3", "VERDICT : BALLE EN BOUCLE (3 PARTIES)"},
        {"circles circles 0", "VERDICT : BALLE EN BOUCLE"},
        {"hard - 0", "VERDICT : DIFFICILE"},
        {"tight - 0", "VERDICT : TEMPS JUSTE"},
    };
    constexpr size_t StripCharacters = 53;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        editor = EditorState{};
        const std::string answer = "runs 10\ncleared 0\nmedian -\nlimit 60\nunhit 0\noutcome " +
                                   std::string(c.outcome) + "\nverdict the checker's words\n";
        ASSERT_TRUE(ReadVerdict(answer));
        EXPECT_EQ(editor.verdict, c.says);
        EXPECT_LE(editor.verdict.size(), StripCharacters);
        EXPECT_EQ(editor.verdict.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 :()"),
                  std::string::npos)
            << "only letters the font draws";
    }
    editor = EditorState{};
    EXPECT_FALSE(ReadVerdict("runs 10\ncleared 0\nverdict ok\n")) << "no outcome: no answer";
    EXPECT_EQ(editor.verdict, "");
}

// The strip's first line: the cell under the pointer, by its two-digit
// column and row and the name of its kind, and nothing over the bar or the
// strip, which cannot be painted.
TEST_F(DesignerTest, TheStripNamesEachKindAndOnlyCellsThatCanBePainted) {
    const std::vector<uint8_t> kinds =
        LevelBytes("SORTES", 90, 0, {{10, 6, 3}, {9, 7, 21}, {1, 8, 22}, {4, 9, 4}});
    struct Case {
        int x, y;
        std::string pointer;  // the line's text before the keys' reminder
    };
    const Case cases[] = {
        {205, 65, "C 10 R 06 : 003 SIMPLE"},
        {185, 75, "C 09 R 07 : 021 BONUS"},
        {25, 85, "C 01 R 08 : 022 MUR"},
        {85, 95, "C 04 R 09 : 004 INCASSABLE"},
        {5, 179, "C 00 R 17 : 000 VIDE"},
        {5, 11, "C 00 R 01 : 000 VIDE"},
        {5, 10, ""},   // the bar's lowest line
        {5, 180, ""},  // the strip's first line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        editor = EditorState{};
        WriteFileBytes(LevelFileName(31), std::string(kinds.begin(), kinds.end()));
        Script s;
        s.Arguments({"31"});
        KeepEach(s);
        MouseAt(s, c.x, c.y).After(100);
        s.EscDown().After(50).EscUp();
        std::string line;
        s.onFrame = [&](uint64_t) {
            line = StripLine(s, 181);
            return true;
        };
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(line, c.pointer + std::string(28 - c.pointer.size(), ' ') +
                            "F1 AIDE F2 NOUVEAU NIVEAU");
    }
}

// Undo and redo over strokes: a stroke painted after an undo ends what could
// be redone, a click that changes nothing is no step, the keys typed during a
// stroke wait for its end, either shift key with Ctrl+Z redoes, and the note
// counts the steps left (F1 twice brings it back from under the help).
TEST_F(DesignerTest, TheHistoryGoesByWholeStrokesThatChangedTheField) {
    using Steps = void (*)(Script&);
    struct Case {
        const char* what;
        Steps steps;
        std::vector<std::pair<int, int>> painted;  // the cells of kind 3 saved, columns and rows
        std::string note;                          // the strip's note before the save
    };
    // Cells of row 2: column c is at x 20 c + 5.
    static const auto paint = [](Script& s, int column) { ClickAt(s, 20 * column + 5, 25); };
    const Case cases[] = {
        {"a paint between undo and redo",
         [](Script& s) {
             paint(s, 1);
             paint(s, 2);
             s.Key(KeyUndo).After(100);
             paint(s, 3);
             s.Key(KeyRedo).After(100);
         },
         {{1, 2}, {3, 2}},
         "RIEN A REFAIRE."},
        {"a click that changes nothing",
         [](Script& s) {
             paint(s, 1);
             paint(s, 1);
             s.Key(KeyUndo).After(100);
         },
         {},
         "ANNULE. ENCORE 0 PAS EN ARRIERE."},
        {"Ctrl+Z while the button paints",
         [](Script& s) {
             MouseAt(s, 25, 25).After(20).Buttons(ButtonsLeft).After(60);
             s.Key(KeyUndo).After(60);
             MouseAt(s, 45, 25).After(60).Buttons(ButtonsNone).After(100);
         },
         {},
         "ANNULE. ENCORE 0 PAS EN ARRIERE."},
        {"Ctrl+Z with the left shift key",
         [](Script& s) {
             paint(s, 1);
             s.Key(KeyUndo).After(100);
             s.HoldShiftKeys(ShiftHeldLeft | CtrlHeld).After(20).Key(KeyUndo).After(100);
             s.HoldShiftKeys(0).After(20);
         },
         {{1, 2}},
         "REFAIT. ENCORE 0 PAS EN AVANT."},
        {"three strokes, one undone",
         [](Script& s) {
             paint(s, 1);
             paint(s, 2);
             paint(s, 3);
             s.Key(KeyUndo).After(100);
         },
         {{1, 2}, {2, 2}},
         "ANNULE. ENCORE 2 PAS EN ARRIERE."},
        {"the help shown and hidden again",
         [](Script& s) {
             paint(s, 1);
             s.Key(KeyUndo).After(100);
             s.ExtendedKey(ScanF1).After(100).ExtendedKey(ScanF1).After(100);
         },
         {},
         "ANNULE. ENCORE 0 PAS EN ARRIERE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor = EditorState{};
        std::filesystem::remove("niveaux/niveau.031.bak");
        WriteFileBytes(LevelFileName(31), std::string(Level31.begin(), Level31.end()));
        Script s;
        s.Arguments({"31"});
        KeepEach(s);
        ClickAt(s, 105, 5);  // kind 3
        c.steps(s);
        s.RightClick().After(100).Click();
        std::string note;
        s.onFrame = [&](uint64_t) {
            if (!FileExists("niveaux/niveau.031.bak")) note = StripLine(s, 187);
            return true;
        };
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        EXPECT_EQ(note, c.note);
        std::vector<uint8_t> expected = Level31;
        for (const auto& [column, row] : c.painted) expected[CellByte(column, row)] = 3;
        EXPECT_EQ(ReadFileBytes("niveaux/niveau.031"), expected);
    }
}

// The checker's frames belong to the field it played: a cell painted over
// loses its own, and an undo, which brings back another field, loses them all.
TEST_F(DesignerTest, PaintAndUndoTakeTheCheckersFramesAway) {
    const std::string answer =
        "runs 10\ncleared 0\nmedian -\nlimit 90\nunhit 2\noutcome uncleared unhit 2\n"
        "verdict CANNOT BE CLEARED: 2 bricks never hit\ncell 1 2\ncell 5 5\n";
    Script s;
    s.Arguments({"31"});
    KeepEach(s);
    ClickAt(s, 105, 5);  // kind 3
    s.After(100);
    ClickAt(s, 25, 25);  // column 1, row 2: framed
    s.After(100);
    s.Key(KeyUndo).After(100);
    s.EscDown().After(50).EscUp();
    bool told = false;
    bool framedAfterPaint[2] = {true, false};  // column 1, row 2; column 5, row 5
    s.onFrame = [&](uint64_t) {
        // The answer arrives as PollVerdict would give it, before the paint.
        if (!told && editor.selectedKind == 3) {
            told = true;
            EXPECT_TRUE(ReadVerdict(answer));
            EXPECT_TRUE(editor.marked[1][1] && editor.marked[5][4]);
        }
        if (Cell(editor.level, 1, 2) == 3) {
            framedAfterPaint[0] = editor.marked[1][1];
            framedAfterPaint[1] = editor.marked[5][4];
        }
        return true;
    };
    ASSERT_EQ(Run(s), ScriptEnded);
    ASSERT_TRUE(told);
    EXPECT_FALSE(framedAfterPaint[0]) << "the cell painted over";
    EXPECT_TRUE(framedAfterPaint[1]) << "a cell left alone";
    bool anyFramed = false;
    for (const auto& column : editor.marked)
        for (bool framed : column) anyFramed |= framed;
    EXPECT_FALSE(anyFramed) << "after the undo";
}

// The checker's cells outside the field, and an answer without its count of
// runs, frame nothing and show nothing.
TEST(EditorVerdict, WhatIsNoCellOrNoAnswerIsLeftOut) {
    editor = EditorState{};
    const std::string head = "runs 10\ncleared 0\nmedian -\nlimit 60\nunhit 0\noutcome ok - 0\n";
    ASSERT_TRUE(ReadVerdict(head + "cell 3 0\ncell 16 1\ncell -1 1\ncell 0 20\ncell 15 19\n"));
    for (int column = 0; column < FieldColumns; ++column)
        for (int row = 1; row <= FieldRows; ++row)
            EXPECT_EQ(editor.marked[column][row - 1], column == 15 && row == 19)
                << "column " << column << " row " << row;
    editor = EditorState{};
    EXPECT_FALSE(ReadVerdict(head.substr(std::string("runs 10\n").size()))) << "no runs";
    EXPECT_EQ(editor.verdict, "");
}

// F2 is warned of as the right button is: the first press only shows why,
// the second saves, here as a new level.
TEST_F(DesignerTest, F2IsWarnedOfAsTheRightButtonIs) {
    Script s;
    s.Arguments({"31"});
    s.At(0).TypeLine("").TypeLine("0").TypeLine("").After(200);
    s.ExtendedKey(ScanF2).After(100);
    std::string note;
    bool savedAtOnce = false;
    s.onFrame = [&](uint64_t) {
        if (!FileExists("niveaux/niveau.001")) {
            note = StripLine(s, 187);
        } else if (note.empty()) {
            savedAtOnce = true;
        }
        return true;
    };
    s.After(200).ExtendedKey(ScanF2).After(100).Click();
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_FALSE(savedAtOnce);
    EXPECT_EQ(note, "TEMPS 0 : TIME UP AU SERVICE. ENCORE : ENREGISTRE");
    const std::vector<uint8_t> saved = ReadFileBytes("niveaux/niveau.001");
    ASSERT_EQ(saved.size(), Level31.size());
    EXPECT_EQ(saved[51] | saved[52] << 8, 0) << "saved after the second F2";
    EXPECT_EQ(ReadFileBytes("niveaux/niveau.031"), Level31);
}

// The file opened may be gone by the save: the level is saved in its place
// all the same, with nothing to keep and nothing said to be kept.
TEST_F(DesignerTest, ASaveInPlaceAfterTheFileWentAway) {
    Script s;
    s.Arguments({"31"});
    KeepEach(s);
    ClickAt(s, 105, 5);   // kind 3
    ClickAt(s, 150, 15);  // column 7, row 1
    s.After(100).RightClick().After(200).Click();
    bool removed = false;
    s.onFrame = [&](uint64_t) {
        if (!removed && Cell(editor.level, 7, 1) == 3)
            removed = std::filesystem::remove(LevelFileName(31));
        return true;
    };
    ASSERT_EQ(Run(s), ScriptEnded);
    EXPECT_EQ(s.exitCode, 0);
    EXPECT_EQ(s.errorOutput, "");
    std::vector<uint8_t> expected = Level31;
    expected[CellByte(7, 1)] = 3;
    EXPECT_EQ(ReadFileBytes("niveaux/niveau.031"), expected);
    EXPECT_FALSE(FileExists("niveaux/niveau.031.bak"));
    EXPECT_EQ(s.textOutput, "saved level 31 in place as niveaux/niveau.031, level code " +
                                MakeLevelCode(31) + " (no previous version was there to keep)\n");
    EXPECT_EQ(StripLine(s, 181), "NIVEAU 031 ENREGISTRE.");
}

// A file saved in place is a level, with a code, only under the name the game
// reads and for levels 1 to 999, which the codes reach.
TEST_F(DesignerTest, ASaveInPlaceTellsTheCodeOfLevelsTheCodesReach) {
    struct Case {
        const char* file;
        std::string line;  // on stdout, before what became of the previous version
        std::string code;  // the strip's second line
    };
    const Case cases[] = {
        {"niveaux/niveau.999",
         "saved level 999 in place as niveaux/niveau.999, level code " + MakeLevelCode(999),
         "PASSWORD : " + MakeLevelCode(999)},
        {"niveaux/niveau.1000", "saved level 1000 in place as niveaux/niveau.1000",
         "PAS DE PASSWORD POUR CE FICHIER."},
        {"niveaux/niveau.31", "saved the level in place as niveaux/niveau.31",
         "PAS DE PASSWORD POUR CE FICHIER."},
        {"niveaux/essai.lvl", "saved the level in place as niveaux/essai.lvl",
         "PAS DE PASSWORD POUR CE FICHIER."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        editor = EditorState{};
        WriteFileBytes(c.file, std::string(Level31.begin(), Level31.end()));
        Script s;
        s.Arguments({c.file});
        KeepEach(s);
        s.RightClick().After(200).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0);
        EXPECT_EQ(s.textOutput, c.line + "; the previous version is kept as " + c.file + ".bak\n");
        EXPECT_EQ(StripLine(s, 187), c.code);
    }
}

TEST_F(DesignerTest, WhatHoldsNoLevelIsRefusedBeforeAnyWindow) {
    struct Case {
        const char* argument;
        std::string error;  // the line on stderr after "zelvanor-editor: "
    };
    std::filesystem::create_directory("niveaux/niveau.040");
    WriteFileBytes("niveaux/court", std::string(10, 'x'));
    WriteFileBytes("niveaux/long", std::string(LevelRecordSize + 1, 'x'));
    const Case cases[] = {
        {"77", "niveaux/niveau.077: no such level file in "},
        {"0", "0: levels are numbered 1 to 65535"},
        {"70000", "70000: levels are numbered 1 to 65535"},
        {"65536", "65536: levels are numbered 1 to 65535"},
        {"niveaux/ailleurs/niveau.001", "niveaux/ailleurs/niveau.001: no such level file in "},
        {"niveaux/court", "niveaux/court: 10 bytes, not a level file (a level holds 358)"},
        {"niveaux/long", "niveaux/long: 359 bytes, not a level file (a level holds 358)"},
        {"briks.pcx", "briks.pcx: "},
        {"40", "niveaux/niveau.040: cannot be read (error 5): not a level file"},
        {"niveaux", "niveaux: cannot be read (error 5): not a level file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        Script s;
        s.Arguments({c.argument});
        KeepEach(s);
        s.RightClick().After(100).Click();
        ASSERT_EQ(Run(s), ScriptEnded);
        EXPECT_EQ(s.exitCode, 1);
        EXPECT_FALSE(s.graphicsMode);
        EXPECT_LT(s.nowMs, 100) << "before any prompt";
        EXPECT_EQ(s.textOutput, "");
        const std::string prefix = "zelvanor-editor: " + c.error;
        EXPECT_EQ(s.errorOutput.rfind(prefix, 0), 0u) << s.errorOutput;
        EXPECT_EQ(std::count(s.errorOutput.begin(), s.errorOutput.end(), '\n'), 1);
        EXPECT_EQ(ReadFileBytes("niveaux/niveau.031"), Level31);
    }
}

}  // namespace
