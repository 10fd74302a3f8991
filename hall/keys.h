// A player's name is theirs through a key pair: the sending side keeps one
// for each name it plays under and signs each game with it; the hall binds
// a name to the first key that sent a game under it in a pack. Ed25519, by
// libsodium here and by WebCrypto in the browser pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

constexpr size_t PlayerKeyBytes = 32;
constexpr size_t GameSignatureBytes = 64;

// The headers a game's key and signature travel in, as hex.
constexpr const char* PlayerKeyHeader = "Zelvanor-Player-Key";
constexpr const char* GameSignatureHeader = "Zelvanor-Signature";

// What is signed: a fixed text, then the recording's bytes, so that a
// signature made for anything else is never one of a game.
std::vector<uint8_t> SignedGameMessage(const std::vector<uint8_t>& recording);

// True when `signatureHex` is `keyHex`'s signature of the game; else false
// and why.
bool GameSignedBy(const std::string& keyHex, const std::string& signatureHex,
                  const std::vector<uint8_t>& recording, std::string& error);

struct PlayerKeys {
    uint8_t secret[64];  // libsodium's: the seed, then the public key
    std::string publicHex;
};

// The keys of a name made from a seed, for the tests and benchmarks.
PlayerKeys KeysFromSeed(const uint8_t seed[32]);

// The name's keys in `dir`: read, or made and kept (the directory 0700, the
// file 0600, never replaced) the first time the name sends a game. False,
// with why, when they can be neither read nor kept.
bool KeysOfName(const std::filesystem::path& dir, const std::string& name, PlayerKeys& keys,
                std::string& error);

// The signature of the game, as hex.
std::string SignGame(const PlayerKeys& keys, const std::vector<uint8_t>& recording);

// Where the sending tool keeps the keys: beside the player's scores and
// recordings, hidden from packs and the level list.
constexpr const char* KeysDirectory = ".cles";
