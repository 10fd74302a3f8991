// Editor sessions recorded on the scripted machine in a copy of the built
// data, then played back: to the same end, saving nothing and saying nothing
// of a save; a recorded pointer no machine gives is refused before the
// editor starts. With ZELVANOR_EDITOR_SEEDS naming a directory, the
// recordings are also written there, as the recording fuzz target's seeds
// (editor-NAME, behind its flag byte 0).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "editor/editor.h"
#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// Driver coordinates: two units to a screen column.
Script& ClickAt(Script& s, int x, int y) {
    return s.Mouse(uint16_t(2 * x), uint16_t(y)).After(20).Click();
}

// Painted at the field's four edges, a trail across it, then saved.
void PaintAndSave(Script& s) {
    s.At(0).TypeLine("REPLAYED").TypeLine("120").TypeLine("5").After(200);
    ClickAt(s, 310, 5);  // forward: the bar's next kinds
    ClickAt(s, 105, 5);  // a brick kind
    for (auto [x, y] : {std::pair{0, 10}, {319, 10}, {0, 179}, {319, 179}}) ClickAt(s, x, y);
    s.Mouse(10, 60).After(20).Buttons(ButtonsLeft).After(60);
    s.Mouse(600, 90).After(60).Buttons(ButtonsNone).After(20);
    s.After(100).RightClick().After(100).Click();
}

// Painted, then left by Esc without a save.
void PaintAndLeave(Script& s) {
    s.At(0).TypeLine("LEFT").TypeLine("").TypeLine("").After(200);
    ClickAt(s, 160, 100);
    s.After(100).EscDown().After(50).EscUp();
    s.After(100).RightClick().After(100).Click();
}

// Painted, undone, redone with Ctrl+Shift+Z, then the checker's verdict
// (another program, waited for in real time), then left by Esc.
void CheckAndLeave(Script& s) {
    s.At(0).TypeLine("VERDICT").TypeLine("").TypeLine("").After(200);
    ClickAt(s, 105, 5);
    ClickAt(s, 160, 60);
    ClickAt(s, 40, 40);
    s.Key(26).After(100);  // Ctrl+Z
    s.HoldShiftKeys(ShiftHeldLeft | CtrlHeld).After(20).Key(26).After(100).HoldShiftKeys(0);
    s.ExtendedKey(64).After(300000);  // F6
    s.EscDown().After(50).EscUp();
    s.After(100).RightClick().After(100).Click();
    s.TimeLimitMs(400000);
    s.onFrame = [](uint64_t) {
        if (editor.checking) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    };
}

// A recorded session's answers, read to be changed (none when the file does not read).
std::vector<Answer> AnswersOf(const std::string& path, Recording& recorded) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::string error;
    std::vector<Answer> answers;
    if (!ParseRecording(bytes.data(), bytes.size(), recorded, error)) {
        ADD_FAILURE() << error;
        return answers;
    }
    AnswerReader reader(recorded.body);
    for (Answer a = reader.Take(); a.kind != AnswerEnd; a = reader.Take()) answers.push_back(a);
    return answers;
}

// The file of the recording with these answers instead of its own.
std::vector<uint8_t> WithAnswers(const Recording& recorded, const std::vector<Answer>& answers) {
    AnswerWriter writer;
    for (const Answer& a : answers) writer.Put(a);
    Recording r = recorded;
    r.answerCount = writer.Count();
    r.body = writer.Finish();
    return EncodeRecording(r);
}

// Opens level 1 as the argument, paints a cell and saves in place: the
// level read twice, once opened and once for its backup.
void PaintAndSaveInPlace(Script& s) {
    s.Arguments({"1"});
    s.At(0).TypeLine("").TypeLine("").TypeLine("").After(200);
    ClickAt(s, 105, 5);  // a brick kind
    ClickAt(s, 160, 100);
    s.After(100).RightClick().After(100).Click();
}

void PutVarint(std::vector<uint8_t>& out, uint64_t value) {
    for (; value >= 0x80; value >>= 7) out.push_back(uint8_t(value | 0x80));
    out.push_back(uint8_t(value));
}

struct Session {
    const char* name;
    std::function<void(Script&)> play;
    bool saves;
};

const Session sessions[] = {
    {"editor-save", PaintAndSave, true},
    {"editor-esc", PaintAndLeave, false},
};

class EditorReplay : public testing::Test {
  protected:
    void SetUp() override {
        // Entry by entry: the C++ library of the Windows build refuses a
        // directory copied into one that exists.
        for (const auto& entry : fs::directory_iterator(fs::path(ZELVANOR_BINARY_DIR) / "data"))
            fs::copy(entry.path(), entry.path().filename(), fs::copy_options::recursive);
    }
    // Records one session here; the data is then as it was before, beside
    // the recording.
    std::string Record(const Session& session) {
        const auto before = FilesHere();
        const std::string file = std::string(session.name) + ".zrec";
        const std::string path = dir.path + "/" + file;
        std::string error;
        EXPECT_TRUE(BeginRecording(path, "zelvanor-editor", ZELVANOR_VERSION, 70, error)) << error;
        editor = EditorState{};
        Script s;
        session.play(s);
        EXPECT_EQ(s.Run([] { RunEditor(); }), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0) << s.errorOutput;
        EXPECT_EQ(s.textOutput.rfind("saved level", 0) == 0, session.saves) << s.textOutput;
        for (const auto& [name, bytes] : FilesHere())
            if (!before.count(name) && name != "./" + file) fs::remove(name);
        if (const char* seeds = std::getenv("ZELVANOR_EDITOR_SEEDS")) {
            std::vector<uint8_t> seed{0};
            const std::vector<uint8_t> bytes = ReadFileBytes(path);
            seed.insert(seed.end(), bytes.begin(), bytes.end());
            WriteFileBytes(std::string(seeds) + "/" + session.name, seed);
        }
        return path;
    }
    TempDir dir;
};

TEST_F(EditorReplay, ReplaysInStepSavingNothing) {
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        const std::string path = Record(session);
        const auto before = FilesHere();
        std::string error;
        ASSERT_TRUE(BeginReplay(path, "zelvanor-editor", false, error)) << error;
        editor = EditorState{};
        Script s;
        s.TimeLimitMs(1e12);
        EXPECT_EQ(s.Run([] { RunEditor(); }), ScriptEnded);
        EXPECT_EQ(s.exitCode, 0) << s.errorOutput;
        EXPECT_EQ(s.errorOutput, "");
        EXPECT_EQ(s.textOutput, "");  // no "saved level 51": nothing was saved
        EXPECT_EQ(FilesHere(), before);
        fs::remove(path);
    }
}

// The answers of the checker, another program, are the recording's: the
// replay starts nothing and shows what the recorded game was told, and a
// replay whose game would start another check is stopped.
TEST_F(EditorReplay, TheCheckersVerdictIsReplayedNotRunAgain) {
    const Session session{"editor-verdict", CheckAndLeave, false};
    const std::string path = Record(session);
    const std::string recordedVerdict = editor.verdict;
    ASSERT_EQ(recordedVerdict.rfind("VERDICT : ", 0), 0u) << "the verdict came in the session";
    EXPECT_EQ(Cell(editor.level, 2, 4), 3) << "Ctrl+Shift+Z redid the stroke";

    Recording recorded;
    const std::vector<Answer> answers = AnswersOf(path, recorded);
    ASSERT_FALSE(answers.empty());
    std::string error;
    auto last = [&](AnswerKind kind, uint32_t value) {
        size_t at = answers.size();
        for (size_t i = 0; i < answers.size(); ++i)
            if (answers[i].kind == kind && answers[i].value == value) at = i;
        return at;
    };
    ASSERT_LT(last(AnswerShiftState, ShiftHeldLeft | CtrlHeld), answers.size());
    ASSERT_LT(last(AnswerHelperEnded, 1), answers.size());

    struct Case {
        const char* what;
        AnswerKind kind;  // the last answer of this kind and value is changed
        uint32_t value;
        std::string bytes;
        std::string verdict;  // shown during the replay
        const char* stops;    // the replay's line on stderr holds this; nullptr: in step
    };
    const std::string hard =
        "runs 10\ncleared 2\nmedian 50.0\nlimit 120\nunhit 0\noutcome hard - 0\nverdict hard\n";
    const Case cases[] = {
        {"as recorded", AnswerEnd, 0, "", recordedVerdict, nullptr},
        {"another verdict", AnswerHelperEnded, 1, hard, "VERDICT : DIFFICILE",
         "the picture differs from the recording"},
        {"another level checked", AnswerHelperStart, 1,
         std::string("zelvanor-levels\0verdict\0", 24), "",
         "the game starts another helper program than the recorded game did"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Answer> changed = answers;
        if (c.kind != AnswerEnd) changed[last(c.kind, c.value)].bytes = c.bytes;
        const std::vector<uint8_t> out = WithAnswers(recorded, changed);
        ASSERT_TRUE(
            BeginReplayOf(out.data(), out.size(), "hand.zrec", "zelvanor-editor", false, error))
            << error;
        editor = EditorState{};
        Script s;
        s.TimeLimitMs(1e12);
        bool seen = false;
        s.onFrame = [&](uint64_t) {
            seen |= !c.verdict.empty() && editor.verdict == c.verdict;
            return true;
        };
        EXPECT_EQ(s.Run([] { RunEditor(); }), ScriptEnded);
        if (c.stops) {
            EXPECT_EQ(s.exitCode, 1);
            EXPECT_NE(s.errorOutput.find(c.stops), std::string::npos) << s.errorOutput;
        } else {
            EXPECT_EQ(s.exitCode, 0) << s.errorOutput;
            EXPECT_EQ(s.errorOutput, "");
            EXPECT_EQ(editor.verdict, recordedVerdict);
        }
        // A stop at the very frame that first shows the verdict comes before onFrame sees it.
        EXPECT_EQ(seen || (!c.verdict.empty() && editor.verdict == c.verdict), !c.verdict.empty());
    }
    EndSession();
}

// The checker is kept by its role, the level tool's name, and the recording
// names no directory of the machine it was made on: it replays in any other
// build or installation. Older recordings kept the path where the checker
// was found (a build tree's, after a first try by the name alone that found
// none): they replay the same.
TEST_F(EditorReplay, TheCheckerIsKeptByItsRoleAndReplaysAnywhere) {
    const std::string path = Record({"editor-verdict", CheckAndLeave, false});
    const std::string recordedVerdict = editor.verdict;
    ASSERT_EQ(recordedVerdict.rfind("VERDICT : ", 0), 0u);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    for (const std::string& directory :
         {std::string(ZELVANOR_BINARY_DIR), dir.path, fs::current_path().string()})
        EXPECT_EQ(text.find(directory), std::string::npos) << directory;

    Recording recorded;
    const std::vector<Answer> answers = AnswersOf(path, recorded);
    std::vector<size_t> starts;
    for (size_t i = 0; i < answers.size(); ++i)
        if (answers[i].kind == AnswerHelperStart) starts.push_back(i);
    ASSERT_EQ(starts.size(), 1u);
    const Answer start = answers[starts[0]];
    EXPECT_EQ(start.value, 1u);
    const std::string role = "zelvanor-levels";
    ASSERT_EQ(start.bytes.rfind(role + '\0' + "verdict" + '\0', 0), 0u);
    const std::string rest = start.bytes.substr(role.size());

    struct Case {
        const char* what;
        std::vector<std::string> programs;  // each try, the last one started
        const char* stops;                  // nullptr: in step
    } cases[] = {
        {"as recorded", {role}, nullptr},
        {"an older build tree's two tries",
         {role, "/home/ann/zelvanor/build/tools/" + role},
         nullptr},
        {"an older Windows build", {role, "C:\\Jeux\\build\\tools\\" + role + ".EXE"}, nullptr},
        {"another program",
         {"/usr/bin/zelvanor-other"},
         "the game starts another helper program than the recorded game did"},
        {"two tries of another program",
         {role, "/usr/bin/zelvanor-other"},
         "where the recording holds a helper program started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Answer> changed(answers.begin(), answers.begin() + long(starts[0]));
        for (size_t i = 0; i < c.programs.size(); ++i)
            changed.push_back(Answer{AnswerHelperStart, i + 1 == c.programs.size() ? 1u : 0u, 0,
                                     c.programs[i] + rest});
        changed.insert(changed.end(), answers.begin() + long(starts[0]) + 1, answers.end());
        const std::vector<uint8_t> out = WithAnswers(recorded, changed);
        std::string error;
        ASSERT_TRUE(
            BeginReplayOf(out.data(), out.size(), "hand.zrec", "zelvanor-editor", false, error))
            << error;
        editor = EditorState{};
        Script s;
        s.TimeLimitMs(1e12);
        EXPECT_EQ(s.Run([] { RunEditor(); }), ScriptEnded);
        if (c.stops) {
            EXPECT_EQ(s.exitCode, 1);
            EXPECT_NE(s.errorOutput.find(c.stops), std::string::npos) << s.errorOutput;
        } else {
            EXPECT_EQ(s.exitCode, 0) << s.errorOutput;
            EXPECT_EQ(editor.verdict, recordedVerdict);
        }
    }
    EndSession();
}

// The checker's output in recorded pieces, one of 64 KB marked "more to
// come" and repeated 2^20 times by a run: 70 KB of file asking for 64 GB. The
// replay stops once the output passes what a live helper is given.
TEST_F(EditorReplay, ARunOfHelperOutputCannotFillTheMemory) {
    const std::string path = Record({"editor-verdict", CheckAndLeave, false});
    Recording recorded;
    const std::vector<Answer> answers = AnswersOf(path, recorded);
    size_t ended = answers.size();
    for (size_t i = 0; i < answers.size(); ++i)
        if (answers[i].kind == AnswerHelperEnded && answers[i].value == 1) ended = i;
    ASSERT_LT(ended, answers.size());

    AnswerWriter writer;
    for (size_t i = 0; i < ended; ++i) writer.Put(answers[i]);
    const uint64_t repeats = 1ull << 20;
    Recording hostile = recorded;
    hostile.answerCount = writer.Count() + 1 + repeats;
    hostile.body = writer.Finish();
    hostile.body.pop_back();  // the end, put back after the run
    hostile.body.push_back(AnswerHelperEnded);
    PutVarint(hostile.body, 2);  // more to come
    PutVarint(hostile.body, MaxAnswerBytes);
    hostile.body.insert(hostile.body.end(), MaxAnswerBytes, 'x');
    hostile.body.push_back(0x80);  // a run of period 1
    PutVarint(hostile.body, repeats);
    hostile.body.push_back(AnswerEnd);
    const std::vector<uint8_t> out = EncodeRecording(hostile);
    if (const char* seeds = std::getenv("ZELVANOR_EDITOR_SEEDS")) {
        std::vector<uint8_t> seed{0};
        seed.insert(seed.end(), out.begin(), out.end());
        WriteFileBytes(std::string(seeds) + "/found-editor-helper-run", seed);
    }

    std::string error;
    ASSERT_TRUE(BeginReplayOf(out.data(), out.size(), "hand.zrec", "zelvanor-editor", false, error))
        << error;
    editor = EditorState{};
    Script s;
    s.TimeLimitMs(1e12);
    EXPECT_EQ(s.Run([] { RunEditor(); }), ScriptEnded);
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_NE(s.errorOutput.find("zelvanor-editor: hand.zrec: out of step at "), std::string::npos)
        << s.errorOutput;
    EXPECT_NE(s.errorOutput.find("the helper program's output goes past 1048576 bytes, more than "
                                 "a live one is given"),
              std::string::npos)
        << s.errorOutput;
    EndSession();
}

// The pointer's answers pushed past the screen, as a hand-made file may: the
// replay is refused before the editor paints anything.
TEST_F(EditorReplay, APointerOffTheScreenIsRefused) {
    const std::string path = Record(sessions[0]);
    Recording recorded;
    const std::vector<Answer> answers = AnswersOf(path, recorded);
    ASSERT_FALSE(answers.empty());
    std::string error;
    struct Case {
        AnswerKind kind;
        uint32_t value;
        const char* says;
    } cases[] = {
        {AnswerMouseX, 700, "the mouse's x of 700, where a machine gives 0 to 639"},
        {AnswerMouseX, 65535, "the mouse's x of 65535, where a machine gives 0 to 639"},
        {AnswerMouseY, 200, "the mouse's y of 200, where a machine gives 0 to 199"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<Answer> changed = answers;
        size_t at = changed.size();
        for (size_t i = 0; i < changed.size(); ++i)
            if (changed[i].kind == c.kind) at = i;  // the last one, in the painting
        ASSERT_LT(at, changed.size());
        changed[at].value = c.value;
        const std::vector<uint8_t> out = WithAnswers(recorded, changed);
        EXPECT_FALSE(
            BeginReplayOf(out.data(), out.size(), "hand.zrec", "zelvanor-editor", false, error));
        EXPECT_EQ(error, "hand.zrec: answer " + std::to_string(at + 1) + ": " + c.says);
    }
    EndSession();
}

// A run repeats a read's bytes without their taking room in the file: a
// few bytes of a hand-made recording would hand the backup of an in-place
// save (which keeps whatever the file holds) 4 KB a read, a million times
// over, and a run may go on for 2^40. The replay is stopped once its reads
// have given more than a recording can hold, long before the memory runs out.
TEST_F(EditorReplay, ARunOfReadsCannotFillTheMemory) {
    const std::vector<uint8_t> level = ReadFileBytes("niveaux/niveau.001");
    const Session session{"editor-in-place", PaintAndSaveInPlace, true};
    const std::string path = Record(session);
    ASSERT_NE(ReadFileBytes("niveaux/niveau.001"), level) << "saved in place";
    // The data as recorded, for the replay.
    WriteFileBytes("niveaux/niveau.001", level);
    fs::remove("niveaux/niveau.001.bak");

    Recording recorded;
    const std::vector<Answer> answers = AnswersOf(path, recorded);
    size_t backupRead = answers.size();
    for (size_t i = 0; i < answers.size(); ++i)
        if (answers[i].kind == AnswerFileRead) backupRead = i;  // the last one, in the save
    ASSERT_LT(backupRead, answers.size());
    ASSERT_EQ(answers[backupRead].bytes.size(), level.size());

    // The answers up to the backup's read, then a full chunk read again and again.
    AnswerWriter writer;
    for (size_t i = 0; i < backupRead; ++i) writer.Put(answers[i]);
    const uint64_t repeats = 1'000'000;
    Recording hostile = recorded;
    hostile.answerCount = writer.Count() + 2 + repeats;
    hostile.body = writer.Finish();
    hostile.body.pop_back();                 // the end, put back after the run
    hostile.body.push_back(AnswerFileRead);  // up to n bytes, all 4096 given
    PutVarint(hostile.body, 1);
    PutVarint(hostile.body, IoOk);
    PutVarint(hostile.body, 4096);
    hostile.body.insert(hostile.body.end(), 4096, 'X');
    hostile.body.push_back(0x80);  // a run of period 1
    PutVarint(hostile.body, repeats);
    // The save's create after it, as in the recorded session: the level is a
    // file the editor writes, whose reads are the recorded ones.
    const std::string level1 = "niveaux/niveau.001";
    hostile.body.push_back(AnswerFileCreate);
    PutVarint(hostile.body, 0);
    PutVarint(hostile.body, IoOk);
    PutVarint(hostile.body, level1.size());
    hostile.body.insert(hostile.body.end(), level1.begin(), level1.end());
    hostile.body.push_back(AnswerEnd);
    const std::vector<uint8_t> out = EncodeRecording(hostile);
    if (const char* seeds = std::getenv("ZELVANOR_EDITOR_SEEDS")) {
        std::vector<uint8_t> seed{0};
        seed.insert(seed.end(), out.begin(), out.end());
        WriteFileBytes(std::string(seeds) + "/found-editor-backup-run", seed);
    }

    std::string error;
    ASSERT_TRUE(BeginReplayOf(out.data(), out.size(), "hand.zrec", "zelvanor-editor", false, error))
        << error;
    editor = EditorState{};
    Script s;
    s.TimeLimitMs(1e12);
    EXPECT_EQ(s.Run([] { RunEditor(); }), ScriptEnded);
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_NE(s.errorOutput.find("zelvanor-editor: hand.zrec: out of step at "), std::string::npos)
        << s.errorOutput;
    EXPECT_NE(s.errorOutput.find("more than a recording holds"), std::string::npos)
        << s.errorOutput;
    EXPECT_EQ(ReadFileBytes("niveaux/niveau.001"), level);
    EndSession();
}

}  // namespace
