// Recorded games played back on the scripted machine: the games of demos/
// (recorded in a real window) to their recorded ends, a whole game recorded
// here (typed keys, the aim, the pause console and its clock) to the same
// end, a changed answer caught, and a score file kept aside while recording
// that a replay never touches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/scores.h"
#include "game/state.h"
#include "levels/level.h"
#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/script/script.h"
#include "tests/support/support.h"
#include "tests/whole_game.h"

namespace {

namespace fs = std::filesystem;

void SetGameSummary() {
    SetSummaryReader(GameSummary);
}

struct Replayed {
    ScriptEnd end;
    int exitCode;
    std::string errors;
};

// Replays the recording at `path` in the current directory, on a machine
// with no timeline of its own.
Replayed Replay(const std::string& path, const std::function<void()>& program) {
    std::string error;
    if (!BeginReplay(path, "zelvanor", false, error)) return {ScriptReturned, -1, error};
    Script s;
    s.TimeLimitMs(1e12);
    ScriptEnd end = s.Run([&] {
        SetGameSummary();
        program();
    });
    return {end, s.exitCode, s.errorOutput};
}

std::string LastLine(const std::string& lines) {
    if (lines.empty()) return lines;
    const size_t start = lines.rfind('\n', lines.size() - 2);
    return lines.substr(start == std::string::npos ? 0 : start + 1);
}

Recording Read(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    Recording r;
    std::string error;
    EXPECT_TRUE(ParseRecording(bytes.data(), bytes.size(), r, error)) << error;
    return r;
}

std::vector<Answer> Answers(const Recording& r) {
    std::vector<Answer> answers;
    AnswerReader reader(r.body);
    for (Answer a = reader.Take(); a.kind != AnswerEnd; a = reader.Take()) answers.push_back(a);
    return answers;
}

void Write(const std::string& path, Recording r, const std::vector<Answer>& answers) {
    AnswerWriter writer;
    for (const Answer& a : answers) writer.Put(a);
    r.answerCount = writer.Count();
    r.body = writer.Finish();
    std::vector<uint8_t> bytes = EncodeRecording(r);
    WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The games recorded with the real program in a window, and the corpus of
// long games (the computer player's and the browser's): the scripted machine
// gives the game the same answers, so it reaches the same end.
TEST(RecordedGames, DemosReplayToTheirEnds) {
    const fs::path demos = fs::path(ZELVANOR_SOURCE_DIR) / "demos";
    const fs::path data = fs::path(ZELVANOR_BINARY_DIR) / "data";
    std::vector<fs::path> games;
    for (const fs::path& dir : {demos, demos / "corpus"})
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".zrec") games.push_back(entry.path());
    int replayed = 0;
    for (const fs::path& game : games) {
        SCOPED_TRACE(game.lexically_relative(demos).string());
        TempDir dir;
        // Entry by entry: the C++ library of the Windows build refuses a
        // directory copied into one that exists.
        for (const auto& entry : fs::directory_iterator(data))
            fs::copy(entry.path(), entry.path().filename(), fs::copy_options::recursive);
        fs::remove("zelvanor.top");
        const auto before = FilesHere();
        Replayed r = Replay(game.string(), [] { RunGame(); });
        EXPECT_EQ(r.end, ScriptEnded);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(FilesHere(), before) << "a replay changed the game's files";
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

// A recorded game whose wait for the button's release at the title goes on:
// 2^39 idle turns (a few bytes of run, hours of a processor's time under
// --timedemo) are refused before the game starts; two hours of idle turns of
// a minute each stop the replay in one line at the title.
TEST(RecordedGames, AWaitLongerThanTheLongestGameIsRefused) {
    TempDir dir;
    for (const auto& entry : fs::directory_iterator(fs::path(ZELVANOR_BINARY_DIR) / "data"))
        fs::copy(entry.path(), entry.path().filename(), fs::copy_options::recursive);
    fs::remove("zelvanor.top");
    const Recording demo = Read(ZELVANOR_SOURCE_DIR "/demos/esc.zrec");
    const std::vector<Answer> answers = Answers(demo);
    size_t wait = 0;  // the buttons, then an idle turn
    while (wait + 1 < answers.size() &&
           !(answers[wait].kind == AnswerButtons && answers[wait + 1].kind == AnswerIdle))
        ++wait;
    ASSERT_LT(wait + 1, answers.size());
    const std::vector<Answer> before(answers.begin(), answers.begin() + long(wait)),
        after(answers.begin() + long(wait), answers.end());
    const Answer buttons = answers[wait];

    // The run written by hand: a writer would take a while over 2^40 answers.
    AnswerWriter writer;
    for (const Answer& a : before) writer.Put(a);
    writer.Put(buttons);
    writer.Put({AnswerIdle, 12});
    Recording endless = demo;
    const uint64_t turns = 1ull << 39;
    endless.answerCount = writer.Count() + 2 * (turns - 1);
    endless.body = writer.Finish();
    endless.body.pop_back();
    endless.body.push_back(0x81);  // a run of period 2
    for (uint64_t left = 2 * (turns - 1);; left >>= 7) {
        endless.body.push_back(uint8_t(left >= 0x80 ? (left & 0x7f) | 0x80 : left));
        if (left < 0x80) break;
    }
    endless.body.push_back(AnswerEnd);
    const std::vector<uint8_t> bytes = EncodeRecording(endless);
    EXPECT_LT(bytes.size(), 5000u);
    WriteFileBytes(dir.path + "/endless.zrec", bytes);
    std::string error;
    EXPECT_FALSE(BeginReplay(dir.path + "/endless.zrec", "zelvanor", false, error));
    EXPECT_EQ(error, dir.path + "/endless.zrec: more than " + std::to_string(MaxRecordedAnswers) +
                         " answers, more than the longest game holds");
    EndSession();

    std::vector<Answer> idling = before;
    for (int i = 0; i < 120; ++i) {
        idling.push_back(buttons);
        idling.push_back({AnswerIdle, 60000});
    }
    idling.insert(idling.end(), after.begin(), after.end());
    Write(dir.path + "/idling.zrec", demo, idling);
    Replayed r = Replay(dir.path + "/idling.zrec", [] { RunGame(); });
    EXPECT_EQ(r.exitCode, 1);
    // The technical line names the pass the idling passed the limit at,
    // which depends on the demo's start.
    const std::string last = LastLine(r.errors);
    const std::string head = "zelvanor: " + dir.path + "/idling.zrec: out of step at pass ";
    const std::string tail =
        ": the game has idled more than 7142 s, longer than the longest game\n";
    EXPECT_EQ(last.substr(0, head.size()), head) << last;
    EXPECT_TRUE(last.size() > tail.size() && last.substr(last.size() - tail.size()) == tail)
        << last;
}

class RecordedHere : public testing::Test {
  protected:
    void SetUp() override {
        TwoLevels();
        WriteBlankSpriteSheet();
        ResetGameState();
        std::string error;
        ASSERT_TRUE(BeginRecording(recording, "zelvanor", ZELVANOR_VERSION, 70, error)) << error;
        Script s;
        WholeGame(s);
        // The pause shows as frames that stop for the seconds it lasts.
        double lastFrameMs = 0;
        s.onFrame = [&](uint64_t) {
            longestPauseMs = std::max(longestPauseMs, s.nowMs - lastFrameMs);
            lastFrameMs = s.nowMs;
            return true;
        };
        end = s.Run([] { RunGame(); });
        exitCode = s.exitCode;
        score = game.score;
        level = game.levelNumber;
        fs::remove("zelvanor.top");
    }

    TempDir dir;
    const std::string recording = dir.path + "/game.zrec";
    ScriptEnd end = ScriptReturned;
    int exitCode = -1;
    int32_t score = 0;
    uint16_t level = 0;
    double longestPauseMs = 0;
};

TEST_F(RecordedHere, ReplaysToTheSameEnd) {
    ASSERT_EQ(end, ScriptEnded);
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(score, 30);
    EXPECT_EQ(level, 2);
    EXPECT_GT(longestPauseMs, 3000);
    const auto before = FilesHere();
    ResetGameState();
    Replayed r = Replay(recording, [] { RunGame(); });
    EXPECT_EQ(r.end, ScriptEnded);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(game.score, 30);
    EXPECT_EQ(FilesHere(), before) << "the replay wrote the score file";
}

// One answer changed: the replay must not end as if it were the recorded game.
TEST_F(RecordedHere, AChangedAnswerIsCaught) {
    ASSERT_EQ(end, ScriptEnded);
    const Recording r = Read(recording);
    struct Case {
        const char* name;
        AnswerKind kind;
        int which;  // from 0, among the answers of that kind
        uint32_t value;
    } cases[] = {
        {"the name's first letter", AnswerGetKey, 0, 'Y'},
        {"the paddle at the launch", AnswerMouseX, -1, 600},
        {"the clock in play", AnswerTime, -1, 0},
        {"the screen in play", AnswerScreen, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Answer> answers = Answers(r);
        std::vector<size_t> of;
        for (size_t i = 0; i < answers.size(); ++i)
            if (answers[i].kind == c.kind) of.push_back(i);
        ASSERT_FALSE(of.empty());
        // -1: the answer of that kind nearest the middle of the game.
        answers[of[c.which >= 0 ? size_t(c.which) : of.size() / 2]].value = c.value;
        Write(dir.path + "/changed.zrec", r, answers);
        ResetGameState();
        Replayed replayed = Replay(dir.path + "/changed.zrec", [] { RunGame(); });
        EXPECT_EQ(replayed.end, ScriptEnded);
        EXPECT_EQ(replayed.exitCode, 1);
        EXPECT_EQ(LastLine(replayed.errors)
                      .rfind("zelvanor: " + dir.path + "/changed.zrec: out of step", 0),
                  0u)
            << replayed.errors;
    }
}

// The screen is kept along the game, with the status line's figures, at
// each level's start and every second of play between; a replay whose
// screen strays is stopped at the first check after it: first in a player's
// words (the game's time, the level, what differs), then the technical
// detail (the pass, the checksums, the last pass still alike).
TEST_F(RecordedHere, KeepsTheScreenAlongTheGame) {
    ASSERT_EQ(end, ScriptEnded);
    const Recording r = Read(recording);
    EXPECT_EQ(r.format, RecordingFormat);
    const std::vector<Answer> answers = Answers(r);
    std::vector<uint32_t> passes;  // the pass of each screen
    std::vector<size_t> at;
    uint32_t frames = 0;
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].kind == AnswerFrame) ++frames;
        if (answers[i].kind != AnswerScreen) continue;
        ASSERT_GT(i, 0u);
        EXPECT_EQ(answers[i - 1].kind, AnswerFrame);  // taken at a frame, once it is drawn
        ASSERT_LT(i + 1, answers.size());
        EXPECT_EQ(answers[i + 1].kind, AnswerStatus);
        passes.push_back(frames);
        at.push_back(i);
    }
    ASSERT_GE(passes.size(), 2u);
    for (size_t i = 1; i < passes.size(); ++i) EXPECT_LE(passes[i] - passes[i - 1], 70u);
    EXPECT_LE(frames - passes.back(), 70u);

    const size_t strays = passes.size() / 2;
    StatusFigures status;
    ASSERT_TRUE(DecodeStatus(answers[at[strays] + 1].bytes, status));
    std::vector<Answer> changed = answers;
    changed[at[strays]].value ^= 1;
    Write(dir.path + "/strays.zrec", r, changed);
    ResetGameState();
    Replayed replayed = Replay(dir.path + "/strays.zrec", [] { RunGame(); });
    EXPECT_EQ(replayed.exitCode, 1);
    char sums[64];
    std::snprintf(sums, sizeof sums, "%08x where the recording holds %08x",
                  changed[at[strays]].value ^ 1, changed[at[strays]].value);
    const std::string head = "zelvanor: " + dir.path + "/strays.zrec: ";
    const uint32_t seconds = passes[strays] / 70;
    // The missing pictures' lines come first: the test's data has none.
    EXPECT_EQ(replayed.errors.substr(std::min(replayed.errors.size(), replayed.errors.find(head))),
              head + "the picture differs from the recording at " +
                  (seconds >= 60 ? std::to_string(seconds / 60) + " min " : std::string()) +
                  std::to_string(seconds % 60) + " s of play, level " +
                  std::to_string(status.level) +
                  " (the status line reads as recorded: the difference is on the field)\n" + head +
                  "out of step at pass " + std::to_string(passes[strays]) +
                  ": the screen's checksum " + sums + " (it still was the recorded one at pass " +
                  std::to_string(passes[strays - 1]) + ")\n");
}

// A game played on a doctored level, its recording's header then made to
// fit the shipped data: the bytes the game read travel in the recording, and
// a replay that played them would end at the doctored game's score on the
// shipped data. The replay reads the viewer's own copy and stops at the
// first read that differs, naming the file. (Pictures are read from the
// viewer's disk by their reader itself.)
TEST(RecordedOnOtherData, ALevelCarriedInTheRecordingIsNeverPlayed) {
    TempDir dir;
    TwoLevels();
    WriteBlankSpriteSheet();
    const std::string name = LevelFileName(1);
    const std::vector<uint8_t> shipped = ReadFileBytes(name);
    // Another name on its title: the game plays on as on the shipped level.
    LevelRecord level{};
    LevelFromBytes(shipped.data(), level);
    SetLevelName(level, "FAUX");
    std::vector<uint8_t> doctored = shipped;
    LevelToBytes(level, doctored.data());
    WriteFileBytes(name, doctored);
    const std::string recording = dir.path + "/game.zrec";
    std::string error;
    ASSERT_TRUE(BeginRecording(recording, "zelvanor", ZELVANOR_VERSION, 70, error)) << error;
    ResetGameState();
    Script s;
    WholeGame(s);
    ASSERT_EQ(s.Run([] { RunGame(); }), ScriptEnded);
    ASSERT_EQ(s.exitCode, 0) << s.errorOutput;
    fs::remove("zelvanor.top");

    enum Forgery { NamesTheShippedLevel, LeavesTheLevelOut, SaysThereWasNone };
    struct Case {
        const char* name;
        Forgery forgery;
        const char* says;
    } cases[] = {
        {"the header names the shipped level", NamesTheShippedLevel,
         " differs from the one the game was played on"},
        {"the header leaves the level out", LeavesTheLevelOut, ""},
        // A pack without the level: the header says there was none either.
        {"the header says there was no such level", SaysThereWasNone,
         " differs from the one the game was played on"},
    };
    const Recording played = Read(recording);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(name, shipped);
        Recording forged = played;
        std::vector<DataFile> data;
        for (DataFile file : forged.data) {
            if (file.name == name && c.forgery == LeavesTheLevelOut) continue;
            if (file.name == name && c.forgery == NamesTheShippedLevel) {
                file.size = uint32_t(shipped.size());
                file.checksum = Checksum(shipped.data(), shipped.size());
            }
            if (file.name == name && c.forgery == SaysThereWasNone) file = DataFile{name};
            data.push_back(file);
        }
        ASSERT_NE(data, forged.data);
        forged.data = data;
        if (c.forgery == SaysThereWasNone) fs::remove(name);
        const std::string forgedPath = dir.path + "/forged.zrec";
        Write(forgedPath, forged, Answers(forged));

        const auto before = FilesHere();
        ResetGameState();
        Replayed r = Replay(forgedPath, [] { RunGame(); });
        EXPECT_EQ(r.end, ScriptEnded);
        EXPECT_EQ(r.exitCode, 1);
        const std::string says = c.forgery == LeavesTheLevelOut
                                     ? "out of step at pass 35: the game reads " + name +
                                           ", which the recorded game never read"
                                     : name + c.says;
        EXPECT_EQ(LastLine(r.errors), "zelvanor: " + forgedPath + ": " + says + "\n");
        EXPECT_EQ(FilesHere(), before);
    }

    // On the doctored level it was played on, the same recording replays.
    WriteFileBytes(name, doctored);
    ResetGameState();
    Replayed r = Replay(recording, [] { RunGame(); });
    EXPECT_EQ(r.exitCode, 0) << r.errors;
}

// The score table only, with the player and score of a finished game.
void TableOnly() {
    ResetGameState();
    game.playerName = "ZOE";
    game.score = 40;
    ShowScores();
}

// A score file too short to hold a table is kept aside while the game is
// recorded. A replay gives the recorded answers (the file's size, the rename
// and its result) whatever is on the disk now, and renames nothing.
TEST(RecordedScoreFile, TheDamagedFileKeptAsideIsNotTouchedByAReplay) {
    TempDir dir;
    WriteBlankSpriteSheet();
    const std::vector<uint8_t> damaged(100, 7);
    WriteFileBytes("zelvanor.top", damaged);
    WriteFileBytes("zelvanor.top.damaged", std::string("taken"));
    const std::string recording = dir.path + "/table.zrec";
    std::string error;
    ASSERT_TRUE(BeginRecording(recording, "zelvanor", ZELVANOR_VERSION, 70, error)) << error;
    Script s;
    s.At(100).Click();
    ASSERT_EQ(s.Run([] {
        SetGameSummary();
        TableOnly();
    }),
              ScriptEnded);
    ASSERT_EQ(s.exitCode, 0) << s.errorOutput;
    ASSERT_EQ(ReadFileBytes("zelvanor.top.damaged.2"), damaged);

    struct Case {
        const char* name;
        std::vector<std::string> present;  // the score files there at the replay
    } cases[] = {
        {"as after the recording",
         {"zelvanor.top", "zelvanor.top.damaged", "zelvanor.top.damaged.2"}},
        {"the damaged file back", {"zelvanor.top", "zelvanor.top.damaged"}},
        {"no score file", {}},
        {"every name taken",
         {"zelvanor.top", "zelvanor.top.damaged", "zelvanor.top.damaged.2",
          "zelvanor.top.damaged.3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"zelvanor.top", "zelvanor.top.damaged", "zelvanor.top.damaged.2",
                                 "zelvanor.top.damaged.3"})
            fs::remove(name);
        for (const std::string& name : c.present) WriteFileBytes(name, damaged);
        const auto before = FilesHere();
        Replayed r = Replay(recording, TableOnly);
        EXPECT_EQ(r.end, ScriptEnded);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        // The recorded game's own line about the file kept aside, and nothing more.
        EXPECT_EQ(r.errors.find("kept as \"zelvanor.top.damaged.2\""), r.errors.find("kept as"));
        EXPECT_EQ(FilesHere(), before) << "the replay renamed or wrote a file";
    }

    // Another rename than the recorded one is out of step.
    Recording read = Read(recording);
    std::vector<Answer> answers = Answers(read);
    for (Answer& a : answers)
        if (a.kind == AnswerFileRename) a.bytes = std::string("zelvanor.top\0other", 18);
    Write(dir.path + "/other.zrec", read, answers);
    Replayed r = Replay(dir.path + "/other.zrec", TableOnly);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.errors.find("a file renamed: zelvanor.top\\x00zelvanor.top.damaged where the "
                            "recording holds zelvanor.top\\x00other"),
              std::string::npos)
        << r.errors;
}

}  // namespace
