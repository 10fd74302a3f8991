// What the hall reads of a game before its replay: only the newest format,
// and the way it was played, which gives its table.
#include <gtest/gtest.h>

#include "hall/play.h"
#include "hall/tests/games.h"
#include "tests/support/support.h"

namespace {

const std::string Data = ZELVANOR_BINARY_DIR "/data";
const std::string Demos = ZELVANOR_SOURCE_DIR "/demos";

// The checks are EXPECT because gtest's ASSERT macros return without a value, which a function
// returning claims cannot do. After a failure the caller goes on with whatever was read.
GameClaims Claims(const std::vector<uint8_t>& bytes) {
    GameClaims claims;
    Refusal refusal = RefusalNone;
    std::string error;
    EXPECT_TRUE(ReadGameClaims(bytes.data(), bytes.size(), claims, refusal, error)) << error;
    EXPECT_EQ(refusal, RefusalNone);
    return claims;
}

TEST(Play, OnlyTheNewestFormatIsRead) {
    const auto demo = ReadFileBytes(Demos + "/esc.zrec");
    for (uint16_t format : {uint16_t(2), uint16_t(4)}) {
        SCOPED_TRACE(format);
        // Rewritten takes a plain function pointer, so its lambda can capture nothing and reads
        // the format from a static. It is assigned apart from its declaration because a static is
        // initialised once: the second round would otherwise still see 2.
        static uint16_t wanted;
        wanted = format;
        // As a copier lowers it: the answers that format never held taken out.
        const auto old = Rewritten(demo, [](Recording& r) {
            r.format = wanted;
            std::vector<Answer> answers = AnswersOf(r);
            std::erase_if(answers, [](const Answer& a) { return FirstFormatOf(a.kind) > wanted; });
            SetAnswers(r, answers);
        });
        GameClaims claims;
        Refusal refusal = RefusalNone;
        std::string error;
        EXPECT_FALSE(ReadGameClaims(old.data(), old.size(), claims, refusal, error));
        // The kind of refusal matters as much as the failure: the rewritten file has right
        // checksums, so it must be refused for its age and not as damaged.
        EXPECT_EQ(refusal, RefusalOldFormat) << error;
    }
}

// The demos' own prompts and consoles: level1 types the console's codes,
// speed starts by a level code, esc is played as a player would.
TEST(Play, TheWayOfPlayingGivesTheTable) {
    Pack pack;
    std::string error;
    ASSERT_TRUE(LoadPack(Data, pack, error)) << error;
    // A start of 0 stands for any level above 1, checked below without fixing which one.
    struct Case {
        const char* demo;
        const char* codes;
        uint16_t start;
        const char* table;
    } cases[] = {
        {"esc", "", 1, "main"},
        {"level1", "HODY TOSU WEMI", 1, "codes"},
        {"speed", "HODY TOSU WEMI", 0, "codes"},
        {"console", "BAXE HODY NIRA PELK TOSU WEMI ZUMO", 1, "codes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demo);
        const GameClaims claims = Claims(ReadFileBytes(Demos + "/" + c.demo + ".zrec"));
        std::string codes;
        // Joined in the order the claims hold them, so the alphabetical order of the expected
        // codes is checked too, and a code listed twice would fail.
        for (const std::string& code : claims.way.codes) codes += (codes.empty() ? "" : " ") + code;
        EXPECT_EQ(codes, c.codes);
        const uint16_t start = StartLevel(claims.way, pack);
        if (c.start)
            EXPECT_EQ(start, c.start);
        else
            EXPECT_GT(start, 1);
        EXPECT_EQ(TableOf(claims.way, start), c.table);
    }
    // With no codes typed, the start level alone decides: 1 gives main, 2 gives codes. Setting
    // takenOver then moves even a start at level 1 to codes.
    WayOfPlaying honest;
    EXPECT_EQ(TableOf(honest, 1), "main");
    EXPECT_EQ(TableOf(honest, 2), "codes");
    honest.takenOver = true;
    EXPECT_EQ(TableOf(honest, 1), "codes");
}

// Empty answers give the defaults 5, 50, 25 and no sound. Text that is no number reads as 0, an
// effect of 300 wraps to 44 (300 - 256), and only a capital O turns the sound on.
TEST(Play, TheStartAnswersAreReadAsTheGameReadsThem) {
    struct Case {
        const char *speed, *effect, *sensitivity, *sound;
        const char* shownSpeed;
        int shownEffect, shownSensitivity;
        bool shownSound;
    } cases[] = {
        {"", "", "", "", "5", 50, 25, false},
        {"7.5", "80", "10", "O", "7.5", 80, 10, true},
        {"VITE", "300", "X", "o", "0", 44, 0, false},
    };
    const auto demo = ReadFileBytes(Demos + "/esc.zrec");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // A static pointer for the same reason as above: the lambda cannot capture the case. It
        // must be set before Rewritten runs the lambda.
        static const Case* now;
        now = &c;
        const GameClaims claims = Claims(Rewritten(demo, [](Recording& r) {
            r.facts.answers.speed = now->speed;
            r.facts.answers.effect = now->effect;
            r.facts.answers.sensitivity = now->sensitivity;
            r.facts.answers.sound = now->sound;
        }));
        EXPECT_EQ(claims.way.speed, c.shownSpeed);
        EXPECT_EQ(claims.way.effect, c.shownEffect);
        EXPECT_EQ(claims.way.sensitivity, c.shownSensitivity);
        EXPECT_EQ(claims.way.sound, c.shownSound);
    }
}

}  // namespace
