// The replay in its worker: the demos and a game recorded here verified to
// the ends the game's rules reach; every kind of bad recording refused with
// its reason; a worker that hangs, dies or babbles refusing its game only;
// packs told apart by their files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hall/packs.h"
#include "hall/tests/games.h"
#include "hall/worker.h"
#include "levels/level.h"
#include "platform/record/recording.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

const std::string Data = ZELVANOR_BINARY_DIR "/data";
const std::string Demos = ZELVANOR_SOURCE_DIR "/demos";

// Runs one recording through the real worker process. The worker's path is shared by the whole
// process and another test points it at shell scripts, so it is set again on each call. Only the
// pass bound varies; the CPU, wall and memory limits keep their defaults.
Verified Verify(const std::vector<uint8_t>& bytes, uint32_t maxPasses = 500000) {
    SetWorkerProgram(HALL_VERIFY_PROGRAM);
    WorkerLimits limits;
    limits.maxPasses = maxPasses;
    return VerifyInWorker(bytes, Data, limits);
}

// The demos reach the ends written beside them: "capsules 2370, level 2, lives 98, ...".
TEST(Verify, DemosGiveTheirRecordedEnds) {
    std::ifstream expected(Demos + "/expected.txt");
    std::string line;
    int checked = 0;
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string name, word;
        int32_t score = 0;
        // Wider than the uint16_t and uint8_t they are compared with: a stream reads a uint8_t as
        // one character, so "98" would give '9'. In "capsules 2370, level 2, lives 98" the score
        // stops at the comma, the two words take "," and "level", and the same pattern repeats for
        // the lives.
        unsigned level = 0, lives = 0;
        in >> name >> score >> word >> word >> level >> word >> word >> lives;
        SCOPED_TRACE(name);
        const Verified v = Verify(ReadFileBytes(Demos + "/" + name + ".zrec"));
        // An ASSERT leaves the whole test, so the first refused demo also skips the demos after it
        // and the counts below.
        ASSERT_EQ(v.refusal, RefusalNone) << v.reason;
        EXPECT_EQ(v.score, score);
        EXPECT_EQ(v.level, level);
        EXPECT_EQ(v.lives, lives);
        EXPECT_GT(v.passes, 0u);
        ++checked;
    }
    // Every recorded game of demos/ has its line.
    int recordings = 0;
    // The comparison adds 1 for a .zrec file and 0 for anything else, expected.txt included.
    for (const auto& entry : std::filesystem::directory_iterator(Demos))
        recordings += entry.path().extension() == ".zrec";
    EXPECT_EQ(checked, recordings);
    // If expected.txt could not be opened and no recording were found, both counts would be 0 and
    // equal; this floor makes that fail.
    EXPECT_GE(checked, 5);
}

// The name is what the player typed, quotes and all, however the hall stores it.
TEST(Verify, AGameRecordedHereGivesItsPlayersName) {
    std::string error;
    const auto bytes = RecordShortGame(Data, "O'B\";--", 160, error);
    ASSERT_FALSE(bytes.empty()) << error;
    const Verified v = Verify(bytes);
    ASSERT_EQ(v.refusal, RefusalNone) << v.reason;
    // The name crosses the worker's space-separated answer as hex, here 4f2742223b2d2d, so quotes
    // and semicolons need no escaping on the way.
    EXPECT_EQ(v.name, "O'B\";--");
    EXPECT_EQ(v.level, 1);
}

std::vector<uint8_t> Demo() {
    return ReadFileBytes(Demos + "/level1.zrec");
}

TEST(Verify, BadRecordingsAreRefusedWithTheirReason) {
    const std::vector<uint8_t> demo = Demo();
    auto flipped = demo;
    flipped[flipped.size() / 2] ^= 0x10;
    const std::vector<uint8_t> cut(demo.begin(), demo.begin() + long(demo.size() / 2));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t maxPasses;
        Refusal refusal;
    } cases[] = {
        {"nothing", {}, 500000, RefusalDamaged},
        {"a flipped byte", flipped, 500000, RefusalDamaged},
        {"cut in half", cut, 500000, RefusalDamaged},
        {"a claimed score the game does not reach",
         Rewritten(demo, [](Recording& r) { r.end.score += 1000; }), 500000, RefusalOutOfStep},
        {"a claimed level the game does not reach",
         Rewritten(demo, [](Recording& r) { r.end.level = 9; }), 500000, RefusalOutOfStep},
        {"the paddle moved in the middle of the game",
         Rewritten(demo,
                   [](Recording& r) {
                       auto answers = AnswersOf(r);
                       int seen = 0, wanted = 0;
                       for (const Answer& a : answers) wanted += a.kind == AnswerMouseX;
                       for (Answer& a : answers)
                           if (a.kind == AnswerMouseX && ++seen == wanted / 2) a.value ^= 0x100;
                       SetAnswers(r, answers);
                   }),
         500000, RefusalOutOfStep},
        {"the answers stop early",
         Rewritten(demo,
                   [](Recording& r) {
                       auto answers = AnswersOf(r);
                       answers.resize(answers.size() / 2);
                       SetAnswers(r, answers);
                   }),
         500000, RefusalOutOfStep},
        {"a game stopped by closing the window",
         Rewritten(demo, [](Recording& r) { r.end.how = EndByWindow; }), 500000, RefusalUnfinished},
        {"a level file not the pack's",
         Rewritten(demo, [](Recording& r) { r.data[0].checksum ^= 1; }), 500000,
         RefusalUnknownData},
        // What a recording says of itself sorts it into a table without a
        // replay: a game typed codes the recording keeps quiet of.
        {"the console's codes left out of what it says of itself",
         Rewritten(demo, [](Recording& r) { r.facts.console.clear(); }), 500000, RefusalOutOfStep},
        {"a console line it says of that was never typed",
         Rewritten(demo,
                   [](Recording& r) {
                       r.facts.console.push_back({100, "TOSU"});
                   }),
         500000, RefusalOutOfStep},
        {"another level code than the one typed",
         Rewritten(demo, [](Recording& r) { r.facts.answers.levelCode = "ABCD"; }), 500000,
         RefusalOutOfStep},
        {"another speed than the one typed",
         Rewritten(demo, [](Recording& r) { r.facts.answers.speed = "5"; }), 500000,
         RefusalOutOfStep},
        {"longer than the hall replays", demo, 100, RefusalTooLong},
        // A long game that claims to be short: the replay stops at the claimed end.
        {"more passes than it claims", Rewritten(demo, [](Recording& r) { r.end.passes = 50; }),
         100, RefusalOutOfStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verified v = Verify(c.bytes, c.maxPasses);
        EXPECT_EQ(v.refusal, c.refusal) << RefusalCode(v.refusal) << ": " << v.reason;
        EXPECT_FALSE(v.reason.empty());
        EXPECT_EQ(v.reason.find('\n'), std::string::npos);
    }
}

// A game played on a doctored level 1, its header then made to name the
// pack's own level: the pack is found by the header, but the replay reads the
// pack's level, and the game the recording carries is refused.
TEST(Verify, AGamePlayedOnAnotherLevelUnderThePacksNameIsRefused) {
    TempDir dir;
    fs::copy(Data, "doctored", fs::copy_options::recursive);
    const std::string levelName = "niveaux/niveau.001";
    const std::vector<uint8_t> shipped = ReadFileBytes(Data + "/" + levelName);
    ASSERT_EQ(shipped.size(), size_t(LevelRecordSize));
    LevelRecord level{};
    LevelFromBytes(shipped.data(), level);
    for (int c = 0; c < FieldColumns; ++c) Cell(level, c, 12) = 3;
    std::vector<uint8_t> doctored(shipped.size());
    LevelToBytes(level, doctored.data());
    WriteFileBytes("doctored/" + levelName, doctored);

    std::string error;
    const auto played = RecordShortGame(dir.path + "/doctored", "FAUX", 160, error);
    ASSERT_FALSE(played.empty()) << error;
    // On the pack it was played on, the game is the hall's.
    SetWorkerProgram(HALL_VERIFY_PROGRAM);
    const Verified own = VerifyInWorker(played, dir.path + "/doctored", WorkerLimits{});
    EXPECT_EQ(own.refusal, RefusalNone) << own.reason;
    static uint32_t shippedSize;
    static uint64_t shippedChecksum;
    shippedSize = uint32_t(shipped.size());
    shippedChecksum = Checksum(shipped.data(), shipped.size());
    struct Case {
        const char* name;
        void (*forge)(Recording&);
        const char* reason;
    } cases[] = {
        {"the header names the pack's level",
         [](Recording& r) {
             for (DataFile& file : r.data)
                 if (file.name == "niveaux/niveau.001") {
                     file.size = shippedSize;
                     file.checksum = shippedChecksum;
                 }
         },
         "zelvanor: game: niveaux/niveau.001 differs from the one the game was played on"},
        {"the header leaves the level out",
         [](Recording& r) {
             std::erase_if(r.data,
                           [](const DataFile& f) { return f.name == "niveaux/niveau.001"; });
         },
         "zelvanor: game: out of step at pass 35: the game reads niveaux/niveau.001, which the "
         "recorded game never read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verified v = Verify(Rewritten(played, c.forge));
        EXPECT_EQ(v.refusal, RefusalOutOfStep) << RefusalCode(v.refusal) << ": " << v.reason;
        EXPECT_EQ(v.reason, c.reason);
    }
}

// A game that waits at the title or with its ball held longer than a player
// would is refused at the first pass past the limit, not replayed to its
// end; a player's pauses, even long ones, are no such game.
TEST(Verify, AGameThatWaitsLongerThanAPlayerIsRefusedEarly) {
    struct Case {
        const char* name;
        double titleSeconds, aimSeconds;
        bool refused;
    } cases[] = {
        // As the recording that waited 483,220 passes there, at a fifth of its length.
        {"twenty minutes at the title", 1200, 0, true},
        {"a quarter of an hour with the ball held", 0, 900, true},
        {"eleven minutes, some at the title, some before the launch", 330, 330, true},
        {"four minutes at the title, four with the ball held", 240, 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto game = RecordWaitingGame(Data, "PATIENT", c.titleSeconds, c.aimSeconds, error);
        ASSERT_FALSE(game.empty()) << error;
        RecordingClaims claims;
        ASSERT_TRUE(ReadClaims(game.data(), game.size(), claims, error)) << error;
        const Verified v = Verify(game);
        if (!c.refused) {
            EXPECT_EQ(v.refusal, RefusalNone) << v.reason;
            EXPECT_EQ(v.name, "PATIENT");
            continue;
        }
        EXPECT_EQ(v.refusal, RefusalTooLong) << v.reason;
        const std::string head = "the game waits more than " +
                                 std::to_string(DefaultMaxWaitingPasses) +
                                 " passes at the title or before a serve";
        EXPECT_EQ(v.reason.substr(0, head.size()), head) << v.reason;
        // Stopped within the limit and the few seconds of play before the
        // wait, whatever the recording holds after.
        const size_t at = v.reason.rfind("refused at pass ");
        ASSERT_NE(at, std::string::npos) << v.reason;
        const long pass = std::atol(v.reason.c_str() + at + 16);
        EXPECT_GT(pass, long(DefaultMaxWaitingPasses));
        EXPECT_LT(pass, long(DefaultMaxWaitingPasses) + 70 * 10);
        EXPECT_GT(claims.passes, uint32_t(pass) + 1000);
    }
}

// A game's play is the game's whatever a copier changes of its recording
// that its replay does not hold it to, and another game's is another.
TEST(Verify, APlayIsTheGamesUnderAnyNameVersionOrEnd) {
    std::string error;
    const auto own = RecordShortGame(Data, "ALICE", 160, error);
    ASSERT_FALSE(own.empty()) << error;
    const Verified first = Verify(own);
    ASSERT_EQ(first.refusal, RefusalNone) << first.reason;
    ASSERT_EQ(first.play.size(), 16u);

    // The same hand under another name: what a copier makes of the answers
    // typed at the name prompt, the end then set to what its refusal tells.
    const auto renamed = RecordShortGame(Data, "THIEF!", 160, error);
    ASSERT_FALSE(renamed.empty()) << error;
    ASSERT_NE(renamed, own);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } copies[] = {
        {"another typed name", renamed},
        {"another version text", Rewritten(own, [](Recording& r) { r.version = "1.1.0-copy"; })},
        {"another pace", Rewritten(own,
                                   [](Recording& r) {
                                       auto answers = AnswersOf(r);
                                       for (Answer& a : answers)
                                           if (a.kind == AnswerIdle) a.value += 3;
                                       SetAnswers(r, answers);
                                   })},
    };
    for (const Case& c : copies) {
        SCOPED_TRACE(c.name);
        const Verified v = Verify(c.bytes);
        ASSERT_EQ(v.refusal, RefusalNone) << v.reason;
        EXPECT_EQ(v.play, first.play);
        EXPECT_EQ(v.score, first.score);
    }
    const auto other = RecordShortGame(Data, "ALICE", 200, error);
    ASSERT_FALSE(other.empty()) << error;
    const Verified another = Verify(other);
    ASSERT_EQ(another.refusal, RefusalNone) << another.reason;
    EXPECT_NE(another.play, first.play);
}

// A game played on from another's replay, or cut short, opens as it: its
// first half minute is the same, though its play is another.
TEST(Verify, AGamePlayedOnOrCutOpensAsTheOneItCameFrom) {
    std::string error;
    const auto longer = RecordLongGame(Data, "LONG", 0.6, error);
    ASSERT_FALSE(longer.empty()) << error;
    const auto cut = RecordLongGame(Data, "CUT", 0.5, error);
    ASSERT_FALSE(cut.empty()) << error;
    const Verified a = Verify(longer), b = Verify(cut);
    ASSERT_EQ(a.refusal, RefusalNone) << a.reason;
    ASSERT_EQ(b.refusal, RefusalNone) << b.reason;
    EXPECT_NE(a.play, b.play);
    EXPECT_EQ(a.opening.size(), 16u);
    EXPECT_EQ(a.opening, b.opening);
    // A game shorter than the opening has none of its own to share.
    const Verified brief = Verify(RecordShortGame(Data, "BRIEF", 160, error));
    ASSERT_EQ(brief.refusal, RefusalNone) << brief.reason;
    EXPECT_EQ(brief.opening, "");
}

// Whatever the worker does, the answer is a refusal of that game, in time.
TEST(Verify, AFailingWorkerRefusesItsGameOnly) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* script;
    } cases[] = {
        {"never answers", "#!/bin/sh\nexec sleep 60\n"},
        {"killed", "#!/bin/sh\nkill -9 $$\n"},
        {"answers nonsense", "#!/bin/sh\necho ok nine 1 2 3 -\n"},
        {"answers and fails", "#!/bin/sh\necho ok 1 1 1 1 - 00000000deadbeef -\nexit 3\n"},
        {"answers nothing", "#!/bin/sh\nexit 0\n"},
    };
    WorkerLimits limits;
    limits.wallSeconds = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes("worker", std::string(c.script));
        fs::permissions("worker", fs::perms::owner_all);
        SetWorkerProgram(dir.path + "/worker");
        const auto start = std::chrono::steady_clock::now();
        const Verified v = VerifyInWorker(Demo(), Data, limits);
        EXPECT_EQ(v.refusal, RefusalWorker) << v.reason;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
    SetWorkerProgram(HALL_VERIFY_PROGRAM);
    EXPECT_EQ(VerifyInWorker(Demo(), Data, limits).refusal, RefusalNone);
}

// The worker, once confined, can do nothing but replay: each way out it
// tries is refused, the files it aims at are left as they were, and a real
// replay still reaches its end.
TEST(Verify, TheWorkerCanDoNothingButReplay) {
    TempDir dir;
    WriteFileBytes("hall.sqlite", std::string("the server's database"));
    const std::string target = dir.path + "/hall.sqlite";
    std::vector<std::string> actions = {
        "write:" + target,    "create:" + dir.path + "/new",
        "truncate:" + target, "rename:" + target,
        "unlink:" + target,   "socket",
        "unix-socket",        "fork",
        "exec:/bin/true",     "kill:" + std::to_string(getpid()),
    };
    // Reads outside the pack are refused where the kernel has Landlock.
    if (syscall(SYS_landlock_create_ruleset, nullptr, 0, 1u) >= 1)
        actions.push_back("read:" + target);
    // The worker started for one game, and the child a pool forks: each
    // sets its limits and confines itself before it reads anything.
    SetWorkerProgram(HALL_VERIFY_PROGRAM);
    for (const bool pooled : {false, true}) {
        for (const std::string& action : actions) {
            SCOPED_TRACE(action + (pooled ? " (pooled)" : ""));
            std::string said;
            bool killed = false;
            if (pooled) {
                setenv("ZELVANOR_HALL_VERIFY_TRY", action.c_str(), 1);
                WorkerPool pool;
                std::string error;
                ASSERT_TRUE(StartWorkerPool(pool, Data, WorkerLimits{}, error)) << error;
                unsetenv("ZELVANOR_HALL_VERIFY_TRY");
                ReadyWorker ready;
                ASSERT_TRUE(ForkReadyWorker(pool, ready, error)) << error;
                close(ready.in);
                ready.in = -1;
                char buffer[256];
                for (ssize_t got; (got = read(ready.out, buffer, sizeof buffer)) > 0;)
                    said.append(buffer, size_t(got));
                DropReadyWorker(ready);
                StopWorkerPool(pool);
                // A child killed by the filter says nothing.
                killed = said.empty();
            } else {
                const std::string command = "ZELVANOR_HALL_VERIFY_TRY='" + action + "' " +
                                            HALL_VERIFY_PROGRAM + " " + Data +
                                            " 1000 5 1000000000 1000 </dev/null 2>&1";
                FILE* worker = popen(command.c_str(), "r");
                ASSERT_NE(worker, nullptr);
                char buffer[256];
                while (fgets(buffer, sizeof buffer, worker)) said += buffer;
                const int status = pclose(worker);
                killed = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128);
            }
            // Stopped: refused with an error, or killed by the filter.
            EXPECT_TRUE(killed || said.rfind("blocked ", 0) == 0) << said;
            EXPECT_EQ(ReadFileText(target), "the server's database");
            EXPECT_FALSE(fs::exists(dir.path + "/new"));
        }
    }
    std::string error;
    const auto game = RecordShortGame(Data, "SANDBOX", 160, error);
    ASSERT_FALSE(game.empty()) << error;
    const Verified v = Verify(game);
    EXPECT_EQ(v.refusal, RefusalNone) << v.reason;
    EXPECT_EQ(v.name, "SANDBOX");
}

// The pool's children replay as a lone worker does, and a pool that has
// died is started again at the next game.
TEST(Verify, APoolsChildrenReplayAndAPoolKilledIsStartedAgain) {
    SetWorkerProgram(HALL_VERIFY_PROGRAM);
    WorkerPool pool;
    std::string error;
    ASSERT_TRUE(StartWorkerPool(pool, Data, WorkerLimits{}, error)) << error;
    std::vector<std::string> demos;
    for (const auto& entry : fs::directory_iterator(Demos))
        if (entry.path().extension() == ".zrec") demos.push_back(entry.path().string());
    ASSERT_FALSE(demos.empty());
    for (int round = 0; round < 2; ++round) {
        for (const std::string& demo : demos) {
            SCOPED_TRACE(demo + (round ? " (after the pool was killed)" : ""));
            const std::vector<uint8_t> bytes = ReadFileBytes(demo);
            const Verified alone = VerifyInWorker(bytes, Data, WorkerLimits{});
            ReadyWorker ready;
            ASSERT_TRUE(ForkReadyWorker(pool, ready, error)) << error;
            const Verified pooled = VerifyOnReady(ready, bytes, WorkerLimits{});
            EXPECT_EQ(WorkerAnswer(pooled), WorkerAnswer(alone));
        }
        kill(pool.pid, SIGKILL);
    }
    StopWorkerPool(pool);
}

// A child of the pool that never answers is refused at its wall time and
// killed, though it is the pool's child and not the caller's.
TEST(Verify, APooledWorkerPastItsWallTimeIsKilled) {
    SetWorkerProgram(HALL_VERIFY_PROGRAM);
    setenv("ZELVANOR_HALL_VERIFY_TRY", "hang", 1);
    WorkerPool pool;
    std::string error;
    ASSERT_TRUE(StartWorkerPool(pool, Data, WorkerLimits{}, error)) << error;
    unsetenv("ZELVANOR_HALL_VERIFY_TRY");
    ReadyWorker ready;
    ASSERT_TRUE(ForkReadyWorker(pool, ready, error)) << error;
    const pid_t child = ready.pid;
    WorkerLimits limits;
    limits.wallSeconds = 1;
    const Verified v = VerifyOnReady(ready, Demo(), limits);
    EXPECT_EQ(v.refusal, RefusalWorker);
    EXPECT_EQ(v.reason, "the replay ran past its wall time");
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        gone = kill(child, 0) != 0 && errno == ESRCH;
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "the child " << child << " still runs";
    StopWorkerPool(pool);
}

TEST(Packs, AChangedLevelIsAnotherPack) {
    TempDir dir;
    fs::copy(Data, "same", fs::copy_options::recursive);
    fs::copy(Data, "changed", fs::copy_options::recursive);
    fs::copy(Data, "more", fs::copy_options::recursive);
    WriteFileBytes("same/.stamp", std::string("hidden files are no game data"));
    WriteFileBytes("same/niveaux/.niveau.001.swp", std::string("in any folder"));
    fs::create_directory("same/parties");
    WriteFileBytes("same/parties/partie-000001.zrec", std::string("nor the games kept"));
    std::vector<uint8_t> level = ReadFileBytes("changed/niveaux/niveau.001");
    ASSERT_FALSE(level.empty());
    level.back() ^= 1;
    WriteFileBytes("changed/niveaux/niveau.001", level);
    WriteFileBytes("more/extra.txt", std::string("x"));
    std::vector<Pack> packs(4);
    std::string error;
    for (const auto& [i, name] : {std::pair{0, Data},
                                  {1, dir.path + "/same"},
                                  {2, dir.path + "/changed"},
                                  {3, dir.path + "/more"}})
        ASSERT_TRUE(LoadPack(name, packs[size_t(i)], error)) << error;
    EXPECT_EQ(packs[1].id, packs[0].id);
    EXPECT_NE(packs[2].id, packs[0].id);
    EXPECT_NE(packs[3].id, packs[0].id);

    RecordingClaims claims;
    const auto demo = Demo();
    ASSERT_TRUE(ReadClaims(demo.data(), demo.size(), claims, error)) << error;
    EXPECT_EQ(FindPack({packs[2]}, claims.files, ""), nullptr);
    const std::vector<Pack> both{packs[2], packs[0]};  // the answer points into it
    const Pack* found = FindPack(both, claims.files, "");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, packs[0].id);
    EXPECT_EQ(FindPack({packs[0]}, claims.files, packs[2].id), nullptr);
    // A file the game looked for and did not find is one the pack must not hold.
    std::vector<RecordedFile> lookedFor = claims.files;
    lookedFor.push_back({"extra.txt", false, 0, 0});
    EXPECT_EQ(FindPack({packs[3]}, lookedFor, ""), nullptr);
    ASSERT_NE(FindPack({packs[0]}, lookedFor, ""), nullptr);
    EXPECT_FALSE(LoadPack(dir.path + "/none", packs[0], error));
}

// The refused names are empty, absolute, hold a "." or ".." step or an empty one (a doubled or
// final slash), or contain a newline or backslash. "niveaux/../../x" starts in a plain directory
// and still climbs out of the pack, so looking at the first step alone is not enough.
TEST(Packs, OnlyPlainRelativeNamesAreLookedUp) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"briks.pcx", true},
        {"niveaux/niveau.001", true},
        {"", false},
        {"/etc/passwd", false},
        {"../data/briks.pcx", false},
        {"niveaux/../../x", false},
        {"./briks.pcx", false},
        {"niveaux//niveau.001", false},
        {"niveaux/", false},
        {"a\nb", false},
        {"a\\..\\b", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeDataName(c.name), c.safe) << c.name;
}

}  // namespace
