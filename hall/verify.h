// The hall's one door to the game's replay: a recording's bytes in, the
// result the game's own rules reach on them out (or why they were refused).
// Switching to another replay machine touches only verify.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why a game was refused; each has a fixed code the JSON answers carry.
enum Refusal : uint8_t {
    RefusalNone = 0,
    RefusalDamaged,      // not a recording, cut, or its checksums wrong
    RefusalUnknownData,  // recorded on data no pack of the hall holds
    RefusalOutOfStep,  // the game does something else than the recording says (a doctored answer, a
                       // claimed end it does not reach)
    RefusalUnfinished,  // the recording stops before its game reached the score table
    RefusalTooLong,     // more passes than the hall replays
    RefusalTooLarge,    // more bytes than the hall takes
    RefusalWorker,      // the replay died or overran its limits
    RefusalOldFormat,   // an older recording format, whose replay holds the game to less
    RefusalCount,
};

// "damaged", "unknown-data", ...
const char* RefusalCode(Refusal refusal);

// A data file a recorded game read, as it was then: its name relative to the
// game directory, and its size and checksum (absent: it looked and found none).
struct RecordedFile {
    std::string name;
    bool present = false;
    uint32_t size = 0;
    uint64_t checksum = 0;
};

// What a recording says of itself before it is replayed.
struct RecordingClaims {
    std::vector<RecordedFile> files;
    uint32_t passes = 0;  // the passes its game lasted
    bool endedByProgram = false;
    uint16_t exitCode = 0;
};

// Reads a recording's form and claims, replaying nothing.
bool ReadClaims(const uint8_t* data, size_t size, RecordingClaims& claims, std::string& error);

// The checksum the recordings give a data file (of its bytes).
uint64_t DataChecksum(const uint8_t* data, size_t size, uint64_t start);
uint64_t DataChecksumStart();

struct Verified {
    Refusal refusal = RefusalNone;
    std::string reason;  // one line, for a refusal
    int32_t score = 0;
    uint16_t level = 0;
    uint8_t lives = 0;
    uint32_t passes = 0;
    std::string name;  // what the player typed at the game's prompt
    // 16 hex digits: what the game showed of its play, the name left out.
    // Another recording of the same game (another name typed, another
    // version text or claimed end) gives the same.
    std::string play;
    // The same of its first 30 seconds; empty for a shorter game.
    std::string opening;
};

// Replays the recording in this process, the current directory being the
// pack's, to its recorded end and at most `maxPasses` passes. Uses the
// game's global state: one at a time in a process.
Verified ReplayHere(const uint8_t* data, size_t size, uint32_t maxPasses);
