// The rules version against what the rules do: a fingerprint of a few
// scripted games on levels of every brick kind (each pass's balls, paddle,
// capsules, shots, score, lives and clock) and of the angle table, kept
// beside each version. A rule changed without the version raised fails
// here, and says what to do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/angle_table.h"
#include "game/game.h"
#include "game/rules.h"
#include "game/state.h"
#include "levels/codes.h"
#include "levels/level.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// Each rules version and the fingerprint its rules give. A new version
// gets a new line; the old lines stay, as the record of what each was.
struct KnownRules {
    uint16_t version;
    uint64_t fingerprint;
};
constexpr KnownRules Known[] = {
    {2, 0xabaaddfab50fda29ull},
};

struct Fingerprint {
    uint64_t hash = 14695981039346656037ull;
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    }
    template <typename T>
    void Add(T value) {
        Add(&value, sizeof value);
    }
};

// Three levels that hold every kind of brick, walls among them, with
// capsules often.
void LevelsOfEveryKind() {
    mkdir("niveaux", 0755);
    for (uint16_t number = 1; number <= 3; ++number) {
        LevelRecord level{};
        SetLevelName(level, "TOUT");
        level.timeLimit = 200;
        level.optionFrequency = 2;
        for (int c = 0; c < FieldColumns; ++c)
            for (int row = 1; row <= 8; ++row)
                Cell(level, c, row) = uint8_t(1 + (c * 7 + row * 3 + number * 5) % 24);
        uint8_t bytes[LevelRecordSize];
        LevelToBytes(level, bytes);
        WriteFileBytes(LevelFileName(number), std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
    }
}

// A game with these answers at the prompts and 40 seconds of play, the
// paddle's middle kept under the first ball, clicks now and then (the
// launch, a serve again, the cannon), then Esc.
void PlayInto(Fingerprint& print, const std::vector<std::string>& answers) {
    ResetGameState();
    Script s;
    s.TimeLimitMs(200000);
    s.At(500).Click();
    s.At(3000).Click();
    s.At(4000);
    for (const std::string& answer : answers) s.TypeLine(answer);
    s.At(6000).Click();
    s.At(7000).Click();
    s.At(7500).Mouse(160, 190);
    s.At(8000).Click();
    for (double at = 9000; at < 48000; at += 700) s.At(at).Click();
    s.At(48000).EscDown();
    for (double at : {48500, 49500, 50500}) s.At(at).Click();
    s.At(51500).EscUp();
    s.At(52500).Click();
    s.At(54000).Click();
    s.hand = [&s](Script::HandMoment) {
        if (s.nowMs < 8500 || s.nowMs > 48000 || game.ballCount == 0) return true;
        const int x = int(game.balls[1].x) + game.balls[1].width / 2 - game.paddleWidth / 2;
        s.PointerNow(uint16_t(std::clamp(x, 0, 639)), 190);
        return true;
    };
    s.onFrame = [&](uint64_t) {
        print.Add(game.score);
        print.Add(game.lives);
        print.Add(game.levelNumber);
        print.Add(game.timeLeft);
        print.Add(game.paddleX);
        print.Add(game.paddleY);
        print.Add(game.paddleWidth);
        print.Add(game.paddleMode);
        print.Add(game.ballCount);
        for (int i = 1; i <= game.ballCount; ++i) {
            const Ball& ball = game.balls[i];
            print.Add(ball.x);
            print.Add(ball.y);
            print.Add(ball.speed);
            print.Add(ball.angle);
            print.Add(ball.kind);
        }
        for (int i = 1; i <= MaxCapsules; ++i) {
            const Capsule& capsule = game.capsules[i];
            print.Add(capsule.active);
            if (!capsule.active) continue;
            print.Add(capsule.x);
            print.Add(capsule.y);
            print.Add(capsule.kind);
        }
        for (int i = 1; i <= MaxShots; ++i) {
            const Shot& shot = game.shots[i];
            print.Add(shot.active);
            if (shot.active) print.Add(shot.y);
        }
        for (int c = 0; c < FieldColumns; ++c)
            for (int row = 1; row <= FieldRows; ++row) print.Add(Cell(game.level, c, row));
        return true;
    };
    const ScriptEnd end = s.Run([] { RunGame(); });
    EXPECT_EQ(end, ScriptEnded) << s.errorOutput;
    EXPECT_EQ(s.exitCode, 0) << s.errorOutput;
    print.Add(s.framesPaced);
}

std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", value);
    return text;
}

TEST(Rules, TheVersionIsRaisedWhenARuleChanges) {
    TempDir dir;
    LevelsOfEveryKind();
    WriteBlankSpriteSheet();
    Fingerprint print;
    print.Add(ExactAngleTable.cosTable, sizeof ExactAngleTable.cosTable);
    print.Add(ExactAngleTable.sinTable, sizeof ExactAngleTable.sinTable);
    // The defaults; then a faster ball with a stronger paddle effect, on level 2.
    PlayInto(print, {"", "", "", "", "", ""});
    PlayInto(print, {"", MakeLevelCode(2), "7", "90", "", ""});

    const KnownRules* known =
        std::find_if(std::begin(Known), std::end(Known),
                     [](const KnownRules& k) { return k.version == RulesVersion; });
    ASSERT_NE(known, std::end(Known))
        << "rules " << RulesVersion << " are not in the table: add {" << RulesVersion << ", "
        << Hex(print.hash) << "} to Known in tests/game_rules_test.cpp";
    EXPECT_EQ(Hex(known->fingerprint), Hex(print.hash))
        << "a rule changed: what the scripted games do is not what rules " << RulesVersion
        << " did. If the change is meant, raise RulesVersion in game/rules.h to "
        << RulesVersion + 1 << ", add {" << RulesVersion + 1 << ", " << Hex(print.hash)
        << "} to Known here, and record the demos again (scripts/record-demos.sh).";
    // Each version's fingerprint is its own: a raised number with the old
    // fingerprint copied says nothing.
    for (const KnownRules& a : Known) {
        for (const KnownRules& b : Known) {
            if (&a == &b) continue;
            EXPECT_NE(a.fingerprint, b.fingerprint) << a.version << " " << b.version;
        }
    }
}

}  // namespace
