// The replay viewer's controls on the scripted machine, driven by its keys
// as the desktop passes them on: a seek forward, a seek back, a marker and
// --from each land on the picture --timedemo --until gives for the same time;
// a pause holds the picture, a step moves one pass; the speed steps hold
// their ratio in passes per second of the machine's clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/state.h"
#include "platform/pc/pc.h"
#include "platform/record/recording.h"
#include "platform/record/session.h"
#include "platform/record/viewer.h"
#include "platform/run.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

const std::string Demo = ZELVANOR_SOURCE_DIR "/demos/corpus/marathon.zrec";
constexpr uint32_t Rate = 70;

// The game directory of a build, in a directory of the test's own.
struct GameHere {
    TempDir dir;
    GameHere() {
        const fs::path data = fs::path(ZELVANOR_BINARY_DIR) / "data";
        for (const auto& entry : fs::directory_iterator(data))
            fs::copy(entry.path(), entry.path().filename(), fs::copy_options::recursive);
        fs::remove("zelvanor.top");
    }
};

// The game run as its main runs it, with these options, on the scripted
// machine; `hand` is the viewer's, called at every frame and idle turn shown.
ScriptEnd RunGameWith(std::vector<std::string> words, Script& s, double limitMs = 1e12) {
    words.insert(words.begin(), "zelvanor");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    s.TimeLimitMs(limitMs);
    s.IdleLimitMs(1e12);
    ResetGameState();
    return s.Run([&] {
        RunProgram(static_cast<int>(argv.size()), argv.data(),
                   {"zelvanor", RunGame, GameSummary, ResetGameState});
    });
}

uint64_t PageChecksum() {
    return Checksum(ThePc().screen.data(), 64000);
}

// What --timedemo --until prints for a time of play: its passes and page.
struct Stop {
    uint32_t passes = 0;
    uint64_t page = 0;
};
Stop TimedemoUntil(const std::string& time) {
    Script s;
    testing::internal::CaptureStdout();
    RunGameWith({"--timedemo", Demo, "--until", time}, s);
    const std::string line = testing::internal::GetCapturedStdout();
    Stop stop;
    unsigned passes = 0;
    unsigned long long page = 0;
    const size_t at = line.find("page 0 ");
    EXPECT_EQ(std::sscanf(line.c_str(), "timedemo: passes %u", &passes), 1) << line;
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) std::sscanf(line.c_str() + at, "page 0 %llx", &page);
    stop.passes = passes;
    stop.page = page;
    return stop;
}

// The markers of a recording, as the viewer reads them.
std::vector<uint32_t> MarkersOf(const std::string& path) {
    std::string error;
    EXPECT_TRUE(BeginReplay(path, "zelvanor", false, error)) << error;
    std::vector<uint32_t> markers = RecordingMarkers();
    EndSession();
    return markers;
}

// A key of the viewer's, down and up.
void Press(KeyUsage key, uint16_t modifiers = 0) {
    HandKey(key, 0, modifiers, true);
    HandKey(key, 0, modifiers, false);
}

// The pages the viewer showed, by pass, as frames shown on the machine.
struct Watched {
    std::map<uint32_t, uint64_t> pages;
    std::vector<uint32_t> passes;  // in the order shown
};

// The demo replayed by the viewer, `act` given each pass shown (and its
// idle turns while paused) to press keys.
Watched View(std::vector<std::string> options,
             const std::function<void(uint32_t pass, Script::HandMoment)>& act) {
    Script s;
    Watched w;
    s.hand = [&](Script::HandMoment moment) {
        const uint32_t pass = ReplayPass();
        if (moment == Script::HandFrame) {
            w.passes.push_back(pass);
            w.pages[pass] = PageChecksum();
        }
        act(pass, moment);
        return true;
    };
    options.insert(options.begin(), {"--replay", Demo});
    EXPECT_EQ(RunGameWith(options, s), ScriptEnded) << s.errorOutput;
    EXPECT_EQ(s.exitCode, 0) << s.errorOutput;
    return w;
}

TEST(Viewer, SeeksAndFromLandOnTheTimedemosPicture) {
    GameHere here;
    // Right at 2 s lands at 12 s; Left at 13 s lands at 3 s; then Shift+Right
    // at 20 s lands on the next marker.
    bool forward = false, back = false, marker = false;
    const Watched seeks = View({}, [&](uint32_t pass, Script::HandMoment moment) {
        if (moment != Script::HandFrame) return;
        if (!forward && pass == 2 * Rate) {
            forward = true;
            Press(KeyRight);
        } else if (forward && !back && pass == 13 * Rate) {
            back = true;
            Press(KeyLeft);
        } else if (back && !marker && pass == 20 * Rate) {
            marker = true;
            Press(KeyRight, ModShift);
        }
    });
    ASSERT_TRUE(marker);
    // Where each seek landed: the pass shown right after the one it was pressed at.
    auto after = [&](uint32_t pressed, size_t nth) {
        size_t seen = 0;
        for (size_t i = 0; i + 1 < seeks.passes.size(); ++i)
            if (seeks.passes[i] == pressed && seen++ == nth) return seeks.passes[i + 1];
        ADD_FAILURE() << "pass " << pressed << " never shown";
        return 0u;
    };
    EXPECT_EQ(after(2 * Rate, 0), 12 * Rate);
    // 3 s is shown twice: before the seek forward, and where the seek back landed.
    EXPECT_EQ(after(13 * Rate, 0), 3 * Rate);
    const uint32_t landed = after(20 * Rate, 0);
    uint32_t next = 0;
    const std::vector<uint32_t> markers = MarkersOf(Demo);
    // Six levels: five starts after the first's, and the lives lost.
    EXPECT_GE(markers.size(), 6u);
    for (uint32_t m : markers)
        if (m > 20 * Rate) {
            next = m;
            break;
        }
    ASSERT_GT(next, 0u);
    EXPECT_EQ(landed, next);

    const Watched from = View({"--from", "0:30"}, [](uint32_t, Script::HandMoment) {});
    ASSERT_FALSE(from.passes.empty());
    EXPECT_EQ(from.passes.front(), 30 * Rate);

    struct Case {
        const char* time;
        uint32_t pass;
        uint64_t page;
    };
    char markerTime[32];
    std::snprintf(markerTime, sizeof markerTime, "%.3f", double(next) / Rate);
    for (const Case& c : {Case{"12", 12 * Rate, seeks.pages.at(12 * Rate)},
                          Case{"3", 3 * Rate, seeks.pages.at(3 * Rate)},
                          Case{markerTime, next, seeks.pages.at(next)},
                          Case{"0:30", 30 * Rate, from.pages.at(30 * Rate)}}) {
        SCOPED_TRACE(c.time);
        const Stop stop = TimedemoUntil(c.time);
        EXPECT_EQ(stop.passes, c.pass);
        EXPECT_EQ(stop.page, c.page);
    }
}

TEST(Viewer, APauseHoldsThePictureAndAStepMovesOnePass) {
    GameHere here;
    int idleTurns = 0;
    std::vector<uint32_t> pausedPasses;
    std::vector<uint64_t> pausedPages;
    bool paused = false, stepped = false, resumed = false;
    const Watched w = View({}, [&](uint32_t pass, Script::HandMoment moment) {
        if (!paused && moment == Script::HandFrame && pass == 5 * Rate) {
            paused = true;
            Press(KeySpace);
        } else if (paused && !resumed && moment == Script::HandIdle) {
            pausedPasses.push_back(pass);
            pausedPages.push_back(PageChecksum());
            if (++idleTurns == 20 && !stepped) {
                stepped = true;
                Press(KeyPeriod);
            } else if (idleTurns == 40) {
                resumed = true;
                Press(KeySpace);
            }
        }
    });
    ASSERT_TRUE(resumed);
    const uint32_t held = 5 * Rate + 1;
    for (size_t i = 0; i < pausedPasses.size(); ++i) {
        const uint32_t expected = i < 20 ? held : held + 1;
        ASSERT_EQ(pausedPasses[i], expected) << "idle turn " << i;
        ASSERT_EQ(pausedPages[i], w.pages.at(expected)) << "idle turn " << i;
    }
    EXPECT_GT(w.passes.back(), 10 * Rate) << "the replay went on after the pause";
}

TEST(Viewer, SpeedStepsHoldTheirRatio) {
    GameHere here;
    // Passes a second of the machine's clock over 3 s of play at each speed.
    struct Span {
        uint32_t pass;
        double ms;
    };
    std::map<uint32_t, Span> marks;
    const auto steps = std::vector<std::pair<uint32_t, std::vector<KeyUsage>>>{
        {20 * Rate, {KeyEquals}},             // x2
        {23 * Rate, {KeyEquals, KeyEquals}},  // x8
        {26 * Rate, {KeyEquals}},             // still x8: the top
        {29 * Rate, {KeyMinus, KeyMinus, KeyMinus, KeyMinus, KeyMinus, KeyMinus}},  // x1/4
        {32 * Rate, {}},
    };
    Script* clock = nullptr;
    Script s;
    clock = &s;
    size_t next = 0;
    s.hand = [&](Script::HandMoment moment) {
        const uint32_t pass = ReplayPass();
        if (moment != Script::HandFrame || next >= steps.size() || pass != steps[next].first)
            return true;
        marks[pass] = {pass, clock->nowMs};
        for (KeyUsage key : steps[next].second) Press(key);
        ++next;
        return true;
    };
    ASSERT_EQ(RunGameWith({"--replay", Demo}, s), ScriptEnded) << s.errorOutput;
    ASSERT_EQ(next, steps.size());
    auto rate = [&](size_t i) {
        const Span a = marks.at(steps[i].first), b = marks.at(steps[i + 1].first);
        return (b.pass - a.pass) / (b.ms - a.ms) * 1000;
    };
    for (auto [span, speed] :
         std::vector<std::pair<size_t, double>>{{0, 2}, {1, 8}, {2, 8}, {3, 0.25}})
        EXPECT_NEAR(rate(span) / (Rate * speed), 1, 0.02) << "span " << span;
}

// Enter takes over: the game goes on under the hand's mouse (the paddle
// follows it), Esc then ends it at the score table, and the game kept says
// it was taken over and at which pass; its own replay begins as the
// recorded game did and reaches its end.
TEST(Viewer, ATakeOverIsSteeredByTheMouseAndKeptAsTakenOver) {
    GameHere here;
    Script s;
    uint32_t pressedAt = 0, live = 0, clicks = 0;
    uint16_t leftX = 0, rightX = 0;
    s.hand = [&](Script::HandMoment moment) {
        if (moment != Script::HandFrame) {
            // A serve and the score table wait for a click.
            if (live > 0) s.ButtonsNow(++clicks % 2 ? ButtonsLeft : ButtonsNone);
            return true;
        }
        if (pressedAt == 0 && ReplayPass() == 10 * Rate) {
            pressedAt = ReplayPass();
            Press(KeyReturn);
            return true;
        }
        if (pressedAt == 0 || IsReplaying()) return true;
        ++live;
        if (live == 5) s.PointerNow(0, 100);
        if (live == 40) leftX = game.paddleX;
        if (live == 45) s.PointerNow(319, 100);
        if (live == 80) rightX = game.paddleX;
        // A serve waits for a click, pass after pass; the game looks at the
        // keyboard's last scan code for Esc, held a while.
        if (live > 100) s.ButtonsNow(live / 5 % 2 ? ButtonsLeft : ButtonsNone);
        if (live == 300) HandKey(KeyEscape, 0, 0, true);
        if (live == 310) HandKey(KeyEscape, 0, 0, false);
        return true;
    };
    ASSERT_EQ(RunGameWith({"--replay", Demo}, s, 20 * 60 * 1000.0), ScriptEnded)
        << s.errorOutput << " live passes " << live;
    EXPECT_EQ(s.exitCode, 0) << s.errorOutput;
    ASSERT_GE(live, 300u) << "the game never went on live";
    EXPECT_LT(leftX + 100, rightX) << "the paddle did not follow the mouse";

    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator("parties")) kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<uint8_t> bytes = ReadFileBytes(kept[0].string());
    Recording r;
    std::string error;
    ASSERT_TRUE(ParseRecording(bytes.data(), bytes.size(), r, error)) << error;
    EXPECT_EQ(r.end.how, EndByProgram);
    EXPECT_TRUE(r.facts.takenOver);
    EXPECT_EQ(r.facts.takenOverFrame, pressedAt + 1);
    EXPECT_EQ(r.end.score, game.score);

    // Up to the take-over it is the recorded game, pass for pass.
    const Stop original = TimedemoUntil("9");
    Script again;
    testing::internal::CaptureStdout();
    std::vector<std::string> words = {"zelvanor", "--timedemo", kept[0].string(), "--until", "9"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    again.TimeLimitMs(1e12);
    ResetGameState();
    again.Run([&] {
        RunProgram(static_cast<int>(argv.size()), argv.data(),
                   {"zelvanor", RunGame, GameSummary, ResetGameState});
    });
    const std::string line = testing::internal::GetCapturedStdout();
    char page[17];
    std::snprintf(page, sizeof page, "%016llx", static_cast<unsigned long long>(original.page));
    EXPECT_NE(line.find(page), std::string::npos) << line;

    // And its replay reaches the end the live game had.
    Script whole;
    testing::internal::CaptureStdout();
    const ScriptEnd end = RunGameWith({"--timedemo", kept[0].string()}, whole);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(end, ScriptEnded);
    EXPECT_EQ(whole.exitCode, 0) << whole.errorOutput;
}

}  // namespace
