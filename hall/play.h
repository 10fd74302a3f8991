// What the hall reads of a game before it is replayed: its form, its name
// and the way it was played, which gives its table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hall/packs.h"
#include "hall/verify.h"

// The way a game was played: its start answers as the game took them, the
// console codes it used and where it started.
struct WayOfPlaying {
    std::string speed = "5";  // the ball speed, as the game read the answer
    int effect = 50;
    int sensitivity = 25;
    bool sound = false;
    std::vector<std::string> codes;  // the codes the console took, each once, in name order
    std::string levelCode;           // as typed
    bool takenOver = false;
};

struct GameClaims {
    uint16_t format = 0;
    std::string name;  // the player's name as the game keeps it (8 characters at most)
    std::vector<RecordedFile> files;
    uint32_t passes = 0;
    WayOfPlaying way;
};

// Reads a recording of format 5 or later; false, with `error`, when it is
// no recording of the game or is of an older format, `refusal` saying which.
bool ReadGameClaims(const uint8_t* data, size_t size, GameClaims& claims, Refusal& refusal,
                    std::string& error);

// The level the game started at in `pack`: the level of the typed code when
// the pack has its file (as the game's start-up checks), else 1.
uint16_t StartLevel(const WayOfPlaying& way, const Pack& pack);

// "main" for a game from level 1 without console codes and not taken over,
// else "codes".
std::string TableOf(const WayOfPlaying& way, uint16_t startLevel);
