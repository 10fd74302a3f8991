// Fuzz target: typed lines and the pause console, driven by key sequences on
// the scripted machine. Each input byte is a key; a 0 byte makes the next
// byte the scan code of an extended key.
//   byte 0 even: ReadLine at the position of bytes 1 to 4 (x, y, signed
//     16-bit); the keys end with Enter. The line returned and the screen must
//     be those of a plain model of line entry.
//   byte 0 odd: the pause console over a game with the lives of byte 1 and
//     1 to 10 balls (byte 2); the keys end with the right button. Lives,
//     balls, paddle, clock and catch beeps must be those of the seven codes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/font.h"
#include "display/pages.h"
#include "fuzz/check.h"
#include "fuzz/scratch_dir.h"
#include "game/balls.h"
#include "game/console.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/script/script.h"

namespace {

// The key codes as a program reads them: the character, or 1000 + the scan code.
std::vector<uint16_t> Keys(Script& script, const uint8_t* data, size_t size) {
    std::vector<uint16_t> codes;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (i + 1 == size) break;
            script.ExtendedKey(data[i + 1]).After(20);
            codes.push_back(uint16_t(1000 + data[++i]));
        } else {
            script.Key(data[i]).After(20);
            codes.push_back(data[i]);
        }
    }
    return codes;
}

char Capital(uint16_t code) {
    return code >= 'a' && code <= 'z' ? char(code - 32) : char(code);
}

void TypedLine(const uint8_t* data, size_t size) {
    if (size < 5) return;
    const int16_t x = int16_t(data[1] | data[2] << 8);
    const int16_t y = int16_t(data[3] | data[4] << 8);
    Script script;
    script.IdleLimitMs(1000).At(10);
    std::vector<uint16_t> codes = Keys(script, data + 5, size - 5);
    script.Key(13);
    codes.push_back(13);

    std::string expected;
    for (uint16_t code : codes) {
        if (code == 13) break;
        if (code == 8 && !expected.empty()) expected.pop_back();
        if (code >= 32 && code <= 255 && expected.size() < size_t(MaxLineLength))
            expected.push_back(Capital(code));
    }
    const std::string prompt = "NOM ? ";
    std::string line;
    const ScriptEnd end = script.Run([&] {
        OpenVideo();
        line = ReadLine(PageScreen, x, y, prompt, TextColour);
        // What the screen must show: the prompt and the line, every cell
        // after it blank.
        ClearPage(PageCompose);
        DrawText(PageCompose, x, y, prompt, TextColour);
        const int32_t echoX = std::min<int32_t>(int32_t{x} + 6 * int32_t(prompt.size()), 32767);
        DrawText(PageCompose, int16_t(echoX), y, expected, TextColour);
    });
    FUZZ_CHECK(end == ScriptReturned, "ReadLine ended with %d", int(end));
    FUZZ_CHECK(line == expected, "line \"%s\", not \"%s\"", line.c_str(), expected.c_str());
    FUZZ_CHECK(std::memcmp(PageMemory(PageScreen), PageMemory(PageCompose), PageSize) == 0,
               "the screen is not the prompt and the line");
}

// The frame of a pass in play, as the console finds it.
void SetUpPlay(uint8_t lives, uint8_t balls) {
    OpenVideo();
    ResetGameState();
    std::memset(PageMemory(PageCompose), 7, PageSize);
    std::memset(PageMemory(PageSprites), 9, PageSize);
    std::memset(PageMemory(PageBackground), 3, PageSize);
    game.paddleX = 150;
    game.paddleY = 190;
    game.paddleWidth = 20;
    game.paddleHeight = 5;
    game.paddleMode = PaddleNormal;
    game.baseSpeed = 5;
    game.soundOn = 1;
    game.lives = lives;
    game.ballCount = balls;
    for (int i = 1; i <= balls; ++i) game.balls[i] = Ball{156, 183, 5, 220, 7, 7, BallNormal};
    game.timeLeft = 50;
    StartLevelClock(50);
}

void Console(const uint8_t* data, size_t size) {
    if (size < 3) return;
    const uint8_t lives = data[1];
    const uint8_t balls = uint8_t(1 + data[2] % MaxBalls);
    Script script;
    script.IdleLimitMs(1000).At(0).Buttons(ButtonsRight).At(50).Buttons(ButtonsNone).At(100);
    const std::vector<uint16_t> codes = Keys(script, data + 3, size - 3);
    script.After(100).RightClick();

    // The model of the seven codes; a level jump ends the pause in a new level.
    uint8_t mode = PaddleNormal, frozen = 0, livesAfter = lives, ballsAfter = balls;
    int beeps = 0;
    bool jumped = false;
    std::string typed;
    for (uint16_t code : codes) {
        if (code == 8) {
            if (!typed.empty()) typed.pop_back();
        } else if (code >= 32 && code <= 255) {
            if (typed.size() < size_t(MaxLineLength)) typed.push_back(Capital(code));
        } else if (code == 13) {
            if (typed == "ZUMO") mode = PaddleCannon, ++beeps;
            if (typed == "PELK") mode = PaddleFlying, ++beeps;
            if (typed == "NIRA" && livesAfter < 99) ++livesAfter, ++beeps;
            if (typed == "TOSU") livesAfter = 99, ++beeps;
            if (typed.substr(0, 4) == "BAXE") {
                jumped = true;
                break;
            }
            if (typed == "WEMI") frozen = 1, ++beeps;
            if (typed == "HODY" && ballsAfter < MaxBalls) ++ballsAfter, ++beeps;
            typed.clear();
        }
    }
    const ScriptEnd end = script.Run([&] {
        SetUpPlay(lives, balls);
        PauseConsole();
    });
    if (jumped) return;  // no level file: the game ends won, waiting on its table
    FUZZ_CHECK(end == ScriptReturned, "the console ended with %d", int(end));
    FUZZ_CHECK(game.paddleMode == mode, "paddle mode %d, not %d", game.paddleMode, mode);
    FUZZ_CHECK(game.lives == livesAfter, "lives %d, not %d", game.lives, livesAfter);
    FUZZ_CHECK(game.ballCount == ballsAfter, "balls %d, not %d", game.ballCount, ballsAfter);
    FUZZ_CHECK(game.clockFrozen == frozen, "clock frozen %d", game.clockFrozen);
    const int heard = int(std::count_if(script.tones.begin(), script.tones.end(),
                                        [](const ScriptTone& t) { return t.frequency == 2000; }));
    FUZZ_CHECK(heard == beeps, "%d catch beeps, not %d", heard, beeps);
    FUZZ_CHECK(game.timeLeft == 50, "the pause changed the time left");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterScratchDir();  // a level jump ends the game, which writes its scores
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0)
        TypedLine(data, size);
    else
        Console(data, size);
    return 0;
}
