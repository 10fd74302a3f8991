// What a recorded game says of itself (the rules, the levels, the prompts'
// answers, the console's lines, its length), how --info tells it, what a
// replay under other rules says first, and where a replay whose rules were
// changed under it is stopped: at the first screen check after the change,
// in a player's words.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/rules.h"
#include "game/state.h"
#include "levels/level.h"
#include "platform/platform.h"
#include "platform/record/info.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/script/script.h"
#include "tests/support/support.h"
#include "tests/whole_game.h"

namespace {

namespace fs = std::filesystem;

Recording Read(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    Recording r;
    std::string error;
    EXPECT_TRUE(ParseRecording(bytes.data(), bytes.size(), r, error)) << error;
    return r;
}

std::vector<Answer> AnswersOf(const Recording& r) {
    std::vector<Answer> answers;
    AnswerReader reader(r.body);
    for (Answer a = reader.Take(); a.kind != AnswerEnd; a = reader.Take()) answers.push_back(a);
    return answers;
}

struct Played {
    ScriptEnd end = ScriptReturned;
    int exitCode = -1;
    std::string errors;
};

// Records `timeline` (and `hand`, if any) into `path`.
Played RecordGame(const std::string& path, const std::function<void(Script&)>& timeline,
                  const std::function<void(Script&)>& hand = {}) {
    ResetGameState();
    std::string error;
    if (!BeginRecording(path, "zelvanor", ZELVANOR_VERSION, 70, error))
        return {ScriptReturned, -1, error};
    Script s;
    timeline(s);
    if (hand) hand(s);
    const ScriptEnd end = s.Run([] { RunGame(); });
    return {end, s.exitCode, s.errorOutput};
}

// Replays `path`; `onFrame` sees each pass, as the game plays it.
Played ReplayGame(const std::string& path,
                  const std::function<void(uint64_t, Script&)>& onFrame = {}) {
    ResetGameState();
    std::string error;
    if (!BeginReplay(path, "zelvanor", false, error)) return {ScriptReturned, -1, error};
    Script s;
    s.TimeLimitMs(1e12);
    if (onFrame)
        s.onFrame = [&](uint64_t frame) {
            onFrame(frame, s);
            return true;
        };
    const ScriptEnd end = s.Run([] { RunGame(); });
    return {end, s.exitCode, s.errorOutput};
}

// The replay's own lines: what comes from the first that names the recording.
std::string LinesOf(const std::string& errors, const std::string& path) {
    const size_t at = errors.find("zelvanor: " + path + ": ");
    return at == std::string::npos ? errors : errors.substr(at);
}

void RecordWholeGame(const std::string& path) {
    TwoLevels();
    WriteBlankSpriteSheet();
    const Played run = RecordGame(path, WholeGame);
    ASSERT_EQ(run.end, ScriptEnded);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
}

// The facts of a whole game, and --info's lines for them; an older
// recording's lines say what it does not hold.
TEST(RecordingFacts, AWholeGameSaysWhatItWas) {
    TempDir dir;
    const std::string path = dir.path + "/game.zrec";
    RecordWholeGame(path);
    const Recording r = Read(path);
    ASSERT_EQ(r.format, 5);
    const RecordingFacts& f = r.facts;
    EXPECT_EQ(f.rules, RulesVersion);
    EXPECT_EQ(f.levels.count, 2u);
    EXPECT_TRUE(f.answered);
    EXPECT_EQ(f.answers, (PromptAnswers{"ZOE", "", "", "", "", ""}));
    // The keys typed in play before the pause never reach its line.
    ASSERT_EQ(f.console.size(), 1u);
    EXPECT_EQ(f.console[0].line, "ZUMO");
    // Typed at 10.6 s of the machine's time, in play from about 10 s.
    EXPECT_GT(f.console[0].frame, 0u);
    EXPECT_LT(f.console[0].frame, r.end.frames);
    EXPECT_GE(f.lengthMs, 20000u);
    EXPECT_LT(f.lengthMs, 40000u);
    EXPECT_FALSE(f.takenOver);

    std::string text, error;
    ASSERT_TRUE(DescribeRecordingFile(path, text, error)) << error;
    const std::string console = "console: \"ZUMO\" at " + std::to_string(f.console[0].frame / 70) +
                                " s of play (pass " + std::to_string(f.console[0].frame) + ")\n";
    for (const std::string& line : std::vector<std::string>{
             "format: 5\n", "program: zelvanor " ZELVANOR_VERSION "\n",
             "rules: " + std::to_string(RulesVersion) + "\n", std::string("name: \"ZOE\"\n"),
             std::string("level code: nothing typed\n"), std::string("sound: nothing typed\n"),
             console, std::string("taken over from a replay: no\n"),
             "length: " + std::to_string(r.end.frames) + " passes, " +
                 std::to_string(r.end.frames / 70) + " s of play; " +
                 std::to_string((f.lengthMs + 500) / 1000) + " s from start to end\n",
             "end: the program ended, exit code 0, score 30, level 2, lives " +
                 std::to_string(r.end.lives) + "\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;

    // The first demos are of format 1: --info says what they lack.
    ASSERT_TRUE(
        DescribeRecordingFile(std::string(ZELVANOR_SOURCE_DIR) + "/demos/esc.zrec", text, error))
        << error;
    if (text.find("format: 1\n") != std::string::npos) {
        for (const char* line :
             {"rules: not recorded (format 1)\n", "levels: not recorded (format 1)\n",
              "start answers: not recorded (format 1)\n", "console: not recorded (format 1)\n",
              "taken over from a replay: not recorded (format 1)\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
    }
    EXPECT_FALSE(DescribeRecordingFile(dir.path + "/none.zrec", text, error));
    EXPECT_EQ(error.rfind(dir.path + "/none.zrec: ", 0), 0u) << error;
}

// The levels a game was played on: another level's byte, or one more level,
// is another set of levels.
TEST(RecordingFacts, TheLevelsAreTheGameDirectorys) {
    TempDir dir;
    TwoLevels();
    WriteBlankSpriteSheet();
    const Played played = RecordGame(dir.path + "/a.zrec", WholeGame);
    ASSERT_EQ(played.exitCode, 0) << "end " << int(played.end) << ": " << played.errors;
    const LevelPack first = Read(dir.path + "/a.zrec").facts.levels;
    EXPECT_EQ(first.count, 2u);
    struct Case {
        const char* name;
        std::function<void()> change;
        uint32_t count;
    } cases[] = {
        {"a byte of level 2",
         [] {
             std::vector<uint8_t> level = ReadFileBytes(LevelFileName(2));
             level[100] ^= 1;
             WriteFileBytes(LevelFileName(2), level);
         },
         2},
        {"a third level", [] { WriteFileBytes(LevelFileName(3), ReadFileBytes(LevelFileName(2))); },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ASSERT_EQ(RecordGame(dir.path + "/b.zrec", WholeGame).exitCode, 0);
        const LevelPack other = Read(dir.path + "/b.zrec").facts.levels;
        EXPECT_EQ(other.count, c.count);
        EXPECT_NE(other.checksum, first.checksum);
    }
}

// A game on the shipped data, of the newest format, replays to its end with
// its checks every second on the real pictures. With ZELVANOR_GAME_SEEDS set
// it is also written there, as the recording fuzz target's seed.
TEST(RecordingFacts, AGameOnTheShippedDataReplaysToItsEnd) {
    TempDir dir;
    for (const auto& entry : fs::directory_iterator(fs::path(ZELVANOR_BINARY_DIR) / "data"))
        fs::copy(entry.path(), entry.path().filename(), fs::copy_options::recursive);
    fs::remove("zelvanor.top");
    const std::string path = dir.path + "/shipped.zrec";
    const Played played = RecordGame(path, [](Script& s) {
        s.At(500).Click();
        s.At(3000).Click();
        s.At(4000).TypeLine("ZOE");
        for (int i = 0; i < 5; ++i) s.TypeLine("");
        s.At(6000).Click();
        s.At(7000).Click();
        s.At(7500).Mouse(300, 190);
        s.At(8000).Click();
        s.At(14000).EscDown();
        for (double at : {14500, 15500, 16500}) s.At(at).Click();
        s.At(17500).EscUp();
        s.At(18500).Click();
        s.At(20000).Click();
    });
    ASSERT_EQ(played.end, ScriptEnded) << played.errors;
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    fs::remove("zelvanor.top");
    const Recording r = Read(path);
    EXPECT_EQ(r.facts.levels.count, 50u);
    EXPECT_GT(r.end.score, 0);
    const Played replayed = ReplayGame(path);
    EXPECT_EQ(replayed.end, ScriptEnded);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.errors;
    if (const char* seeds = std::getenv("ZELVANOR_GAME_SEEDS")) {
        std::vector<uint8_t> seed{0};
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        WriteFileBytes(std::string(seeds) + "/format-5-game", seed);
    }
}

// A recording made under other rules says so in its first line, and its
// replay still goes on: this one reaches its end.
TEST(RecordingFacts, AReplayUnderOtherRulesSaysSoFirst) {
    TempDir dir;
    const std::string path = dir.path + "/game.zrec";
    RecordWholeGame(path);
    Recording r = Read(path);
    r.facts.rules = RulesVersion + 1;
    r.version = "0.9";
    const std::vector<uint8_t> bytes = EncodeRecording(r);
    const std::string other = dir.path + "/other.zrec";
    WriteFileBytes(other, bytes);
    fs::remove("zelvanor.top");
    const Played run = ReplayGame(other);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.rfind(
                  "zelvanor: " + other + ": recorded with rules " +
                      std::to_string(RulesVersion + 1) + " (Zelvanor 0.9); these are rules " +
                      std::to_string(RulesVersion) + " (Zelvanor " ZELVANOR_VERSION ")\n",
                  0),
              0u)
        << run.errors;
}

// One level of many bricks and a long clock, and a hand that keeps the
// paddle's middle under the first ball for 20 seconds of play.
class RuleChanged : public testing::Test {
  protected:
    void SetUp() override {
        mkdir("niveaux", 0755);
        LevelRecord level{};
        SetLevelName(level, "MUR");
        level.timeLimit = 300;
        for (int c = 0; c < FieldColumns; ++c) {
            for (int row = 1; row <= 5; ++row) Cell(level, c, row) = uint8_t(1 + (c + row) % 3);
            Cell(level, c, 6) = c % 4 == 0 ? BrickFaster : BrickPlain;
        }
        uint8_t bytes[LevelRecordSize];
        LevelToBytes(level, bytes);
        WriteFileBytes(LevelFileName(1), std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
        // The shipped sprites: a ball drawn from a blank sheet leaves no trace on the screen.
        fs::copy_file(fs::path(ZELVANOR_BINARY_DIR) / "data" / "briks.pcx", "briks.pcx");
        auto timeline = [](Script& s) {
            s.TimeLimitMs(120000);
            s.At(500).Click();
            s.At(3000).Click();
            s.At(4000).TypeLine("ZOE");
            for (int i = 0; i < 5; ++i) s.TypeLine("");
            s.At(6000).Click();
            s.At(7000).Click();
            s.At(7500).Mouse(160, 190);
            s.At(8000).Click();
            // A ball lost is served again: its message and aim wait for clicks.
            for (double at = 9000; at < 27500; at += 700) s.At(at).Click();
            s.At(28000).EscDown();
            for (double at : {28500, 29500, 30500}) s.At(at).Click();
            s.At(31500).EscUp();
            s.At(32500).Click();
            s.At(34000).Click();
        };
        auto hand = [](Script& s) {
            s.hand = [&s](Script::HandMoment) {
                if (s.nowMs < 8500 || s.nowMs > 28000) return true;
                if (game.ballCount > 0) {
                    const int x =
                        int(game.balls[1].x) + game.balls[1].width / 2 - game.paddleWidth / 2;
                    s.PointerNow(uint16_t(std::clamp(x, 0, 639)), 190);
                }
                return true;
            };
        };
        const Played run = RecordGame(path, timeline, hand);
        ASSERT_EQ(run.end, ScriptEnded);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        fs::remove("zelvanor.top");
        const Recording r = Read(path);
        const std::vector<Answer> answers = AnswersOf(r);
        uint32_t frames = 0;
        for (size_t i = 0; i + 1 < answers.size(); ++i) {
            if (answers[i].kind == AnswerFrame) ++frames;
            if (answers[i].kind != AnswerScreen) continue;
            StatusFigures status;
            ASSERT_TRUE(DecodeStatus(answers[i + 1].bytes, status));
            checks.push_back({frames, status});
        }
    }

    struct Check {
        uint32_t pass;
        StatusFigures status;
    };
    TempDir dir;
    const std::string path = dir.path + "/game.zrec";
    std::vector<Check> checks;
};

// A rule changed under a replay, as the change would first show in the
// game: each is stopped at the first screen check after the pass it
// happened at, and told in the game's time and the player's words.
TEST_F(RuleChanged, IsCaughtAtTheNextScreenCheck) {
    ASSERT_GE(checks.size(), 20u);
    const Played same = ReplayGame(path);
    ASSERT_EQ(same.exitCode, 0) << same.errors;
    fs::remove("zelvanor.top");

    const char* const differs = "the picture differs from the recording";
    struct Case {
        const char* name;
        double atMs;  // the change happens at the first pass past this time, in play
        std::function<void()> change;
        const char* what;  // the player's line, before the time
        // The words for the status line recorded at the check that catches it.
        std::function<std::string(const StatusFigures&)> words;
        const char* detail;  // in the technical line
    } cases[] = {
        {"a brick worth 7 points more", 12000, [] { game.score += 7; }, differs,
         [](const StatusFigures& s) {
             return "the score reads " + std::to_string(s.score + 7) + " where it read " +
                    std::to_string(s.score);
         },
         "the screen's checksum"},
        {"a faster brick's factor of 1.2", 15000, [] { game.balls[1].speed *= 1.2; }, differs,
         [](const StatusFigures&) {
             return std::string(
                 "the status line reads as recorded: the difference is on the field");
         },
         "the screen's checksum"},
        {"a life lost more", 18000, [] { game.lives = uint8_t(game.lives - 1); }, differs,
         [](const StatusFigures& s) {
             return "the lives read " + std::to_string(s.lives - 2) + " where they read " +
                    std::to_string(s.lives - 1);
         },
         "the screen's checksum"},
        {"a level clock 5 s longer", 21000, [] { game.deadline += 5; }, differs,
         [](const StatusFigures& s) {
             return "the time reads " + std::to_string(s.timeLeft + 5) + " where it read " +
                    std::to_string(s.timeLeft);
         },
         "the screen's checksum"},
        // Nothing shows of it yet; the draws of its pass are not the recorded ones.
        {"a random number drawn more", 13000, [] { RandomBelow(7); },
         "the game goes another way than the recording",
         [](const StatusFigures&) {
             return std::string("chance went another way, though the screen is the same so far");
         },
         "the screen is the recorded one; the random draws first differed at pass "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A few passes before a check, so that the one that catches it is
        // the next whichever of the pass's steps sees the frame first.
        auto beforeCheck = [&](uint64_t frame) {
            for (const Check& check : checks)
                if (check.pass >= frame + 4 && check.pass <= frame + 6) return true;
            return false;
        };
        uint64_t changedAt = 0;
        const Played run = ReplayGame(path, [&](uint64_t frame, Script& s) {
            // The ball in open field, below the bricks and above the paddle:
            // what the game asks in those few passes stays the same.
            if (changedAt != 0 || s.nowMs < c.atMs || game.ballCount == 0 || game.balls[1].y < 90 ||
                game.balls[1].y > 130 || !beforeCheck(frame))
                return;
            c.change();
            changedAt = frame;
        });
        ASSERT_NE(changedAt, 0u);
        const auto caught = std::find_if(checks.begin(), checks.end(), [&](const Check& check) {
            return check.pass > changedAt;
        });
        ASSERT_NE(caught, checks.end());
        ASSERT_LE(caught->pass - changedAt, 70u);
        EXPECT_EQ(run.exitCode, 1);
        const std::string head = "zelvanor: " + path + ": ";
        const uint32_t seconds = caught->pass / 70;
        const std::string first = head + c.what + " at " + std::to_string(seconds) +
                                  " s of play, level 1 (" + c.words(caught->status) + ")\n";
        const std::string lines = LinesOf(run.errors, path);
        EXPECT_EQ(lines.substr(0, lines.find('\n') + 1), first) << run.errors;
        EXPECT_EQ(lines.find(head + "out of step at pass " + std::to_string(caught->pass) + ": " +
                             c.detail),
                  first.size())
            << run.errors;
        fs::remove("zelvanor.top");
    }
}

}  // namespace
