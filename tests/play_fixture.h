// A field of play on the scripted machine for the tests of the rules: a sprite
// sheet whose pixels say which picture they belong to, a patterned background,
// an empty field and a normal paddle at its serve place.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "display/pages.h"
#include "game/balls.h"
#include "game/state.h"
#include "platform/script/script.h"

// The colours of the sprite sheet: a brick picture's pixels hold its kind.
constexpr uint8_t SmallBallColour = 201;
constexpr uint8_t NormalBallColour = 202;
constexpr uint8_t BigBallColour = 203;
constexpr uint8_t BarColour = 220;
constexpr uint8_t BarLeftColour = 221;
constexpr uint8_t BarRightColour = 222;
constexpr uint8_t CannonColour = 230;
constexpr uint8_t FlyingColour = 231;
constexpr uint8_t CapsuleColour = 240;  // + kind
constexpr uint8_t ShotColour = 38;
constexpr uint16_t BrickTone = 4000;
constexpr uint16_t CatchTone = 2000;

// Never 0 and different from its neighbours, so that a pixel restored from the
// wrong place shows.
inline uint8_t BackgroundAt(int x, int y) {
    return uint8_t(40 + (x * 7 + y * 3) % 150);
}

inline uint8_t ComposedAt(int x, int y) {
    return PageMemory(PageCompose)[x + 320 * y];
}

inline void FillSheetRect(int x, int y, int w, int h, uint8_t colour) {
    uint8_t* sheet = PageMemory(PageSprites);
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) sheet[col + 320 * row] = colour;
}

// Capsule pictures in the sheet, by kind: x, y, width, height.
struct SheetRect {
    int x, y, w, h;
};
constexpr SheetRect CapsuleRects[12] = {
    {21, 160, 13, 6}, {21, 165, 13, 6}, {34, 160, 11, 5}, {34, 165, 11, 5},
    {45, 160, 5, 5},  {45, 164, 5, 5},  {50, 160, 9, 6},  {50, 165, 9, 6},
    {59, 160, 13, 6}, {59, 165, 13, 6}, {71, 160, 13, 6}, {71, 165, 13, 6},
};

// Called first inside a scripted run.
inline void OpenPlayfield() {
    OpenVideo();
    ResetGameState();
    BuildAngleTable();

    std::fill_n(PageMemory(PageSprites), PageSize, uint8_t(0));
    for (int kind = 1; kind < 256; ++kind)
        FillSheetRect((kind - 1) % 16 * 20, (kind - 1) / 16 * 10, 20, 10, uint8_t(kind));
    FillSheetRect(0, 160, 5, 5, SmallBallColour);
    FillSheetRect(5, 160, 7, 7, NormalBallColour);
    FillSheetRect(12, 160, 9, 9, BigBallColour);
    // Later kinds overlap earlier ones by a row or a column, as in the real sheet.
    for (int kind = 0; kind < 12; ++kind) {
        const SheetRect& r = CapsuleRects[kind];
        FillSheetRect(r.x, r.y, r.w, r.h, uint8_t(CapsuleColour + kind));
    }
    FillSheetRect(0, 171, 320, 5, BarColour);
    FillSheetRect(0, 171, 1, 5, BarLeftColour);
    FillSheetRect(319, 171, 1, 5, BarRightColour);
    FillSheetRect(0, 176, 30, 8, CannonColour);
    FillSheetRect(30, 176, 30, 9, FlyingColour);

    uint8_t* background = PageMemory(PageBackground);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) background[x + 320 * y] = BackgroundAt(x, y);
    CopyPage(PageBackground, PageCompose);

    game.baseSpeed = 5;
    game.paddleEffect = 50;
    game.soundOn = 1;
    game.lives = 3;
    game.paddleMode = PaddleNormal;
    game.paddleX = 150;
    game.paddleY = 190;
    game.paddleWidth = 20;
    game.paddleHeight = 5;
}

inline Ball MakeBall(double x, double y, uint8_t angle, double speed, uint8_t kind = BallNormal) {
    const uint8_t size = kind == BallSmall ? 5 : kind == BallBig ? 9 : 7;
    return Ball{x, y, speed, angle, size, size, kind};
}

// Puts one ball in slot 1 as the only ball in play, ready to be moved.
inline Ball& OnlyBall(const Ball& ball) {
    game.balls[1] = ball;
    game.ballCount = 1;
    game.currentBall = 1;
    return game.balls[1];
}

inline int TonesAt(const Script& s, uint16_t frequency) {
    return int(std::count_if(s.tones.begin(), s.tones.end(),
                             [&](const ScriptTone& t) { return t.frequency == frequency; }));
}

// Runs `body` on a fresh playfield; fails the test unless the run returns.
template <typename Body>
void RunOnPlayfield(Script& s, Body body) {
    ScriptEnd end = s.Run([&] {
        OpenPlayfield();
        body();
    });
    EXPECT_EQ(end, ScriptReturned);
}
