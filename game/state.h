// The game state: one set of variables that lives for the whole run and that
// every routine of play reads and writes directly.
#pragma once

#include <cstdint>
#include <string>

#include "levels/level.h"

constexpr int MaxBalls = 10;
constexpr int MaxShots = 10;
constexpr int MaxCapsules = 10;

enum BallKind : uint8_t { BallSmall = 0, BallNormal = 1, BallBig = 2 };

struct Ball {
    double x;       // left edge, pixels
    double y;       // top edge
    double speed;   // pixels per pass
    uint8_t angle;  // 256ths of a turn: 0 right, 64 down, 128 left, 192 up
    uint8_t width;
    uint8_t height;
    uint8_t kind;  // BallKind
};

struct Shot {
    uint16_t x;
    double y;
    double speed;
    uint8_t active;
};

enum CapsuleKind : uint8_t {
    CapsuleLife = 0,
    CapsuleTwoLives = 1,
    CapsuleWider = 2,
    CapsuleNarrower = 3,
    CapsuleExtraBall = 4,
    CapsuleLoseBall = 5,
    CapsuleCannon = 6,
    CapsuleFlying = 7,
    CapsulePoints = 8,  // 8 to 11: (kind - 8) x 100 points
};

struct Capsule {
    uint16_t x;
    double y;
    double speed;
    uint8_t width;
    uint8_t height;
    uint8_t kind;
    uint8_t active;
};

enum PaddleMode : uint8_t { PaddleNormal = 0, PaddleCannon = 1, PaddleFlying = 2 };

// Brick kinds (cell values); 22 to 255 are inert walls.
enum BrickKind : uint8_t {
    BrickEmpty = 0,
    BrickPlain = 1,  // 1 to 3
    BrickSolid = 4,
    BrickMultiHit = 5,  // 5 to 8
    BrickFaster = 9,
    BrickSlower = 10,
    BrickExplosive = 11,
    BrickBonus = 12,  // 12 to 21
};

// Page roles during play.
constexpr int16_t PageScreen = 0;
constexpr int16_t PageCompose = 1;
constexpr int16_t PageSprites = 2;
constexpr int16_t PageBackground = 3;

struct GameState {
    // level
    LevelRecord level;
    uint16_t levelNumber;
    std::string levelCode;  // at most 8 characters
    uint16_t bricksLeft;
    uint8_t optionFrequency;
    uint16_t backgroundCount;
    uint16_t backgroundNumber;

    // balls: slots 1 to 10 (index 0 unused)
    Ball balls[MaxBalls + 1];
    uint8_t ballCount;
    uint8_t currentBall;

    // paddle
    uint16_t paddleX;
    uint16_t paddleY;
    uint8_t paddleWidth;
    uint8_t paddleHeight;
    uint8_t paddleMode;  // PaddleMode

    // shots and capsules: slots 1 to 10 (index 0 unused)
    Shot shots[MaxShots + 1];
    Capsule capsules[MaxCapsules + 1];

    // player and settings
    uint8_t lives;
    int32_t score;
    std::string playerName;  // at most 8 characters
    double baseSpeed;
    uint8_t paddleEffect;
    uint8_t soundOn;

    // level clock
    int16_t timeLeft;
    int32_t deadline;
    uint8_t clockFrozen;

    // 1 while the level editor tries a level: a serve with no life left
    // returns instead of ending the game, and the console does not jump.
    uint8_t trying;
};

extern GameState game;

// Every number and flag 0, every text empty: the state at program start.
void ResetGameState();

// hours x 3600 + minutes x 60 + seconds of one reading of the clock.
int32_t SecondsOfDay();
