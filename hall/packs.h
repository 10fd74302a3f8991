// The packs a hall knows: directories of game data, each named by an id made
// from its files' checksums, so a changed level is another pack with its own
// table.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hall/verify.h"

struct PackFile {
    uint32_t size = 0;
    uint64_t checksum = 0;  // as recordings give it
};

struct Pack {
    std::string id;    // 16 hex digits of the SHA-256 over the files' names and SHA-256s
    std::string name;  // the directory's last part, for people
    std::string dir;   // absolute
    std::map<std::string, PackFile> files;  // by name relative to dir
};

// Reads every regular file under `dir` but the hidden ones. False (with `error`) when it is no
// directory or holds nothing.
bool LoadPack(const std::string& dir, Pack& pack, std::string& error);

// A name a recording may give for a data file: relative, without "." or ".."
// parts, no empty parts. Anything else is never looked up.
bool SafeDataName(const std::string& name);

// The first pack (in the order given) holding exactly the files the recorded
// game read, as they were then; with `wanted` non-empty only that pack. Null
// when none does.
const Pack* FindPack(const std::vector<Pack>& packs, const std::vector<RecordedFile>& files,
                     const std::string& wanted);
