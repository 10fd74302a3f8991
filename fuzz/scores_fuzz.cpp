// Fuzz target: the score table reader and the table screen. The input's first
// four bytes are the finished game's score (little-endian), the rest (0 to 400
// bytes) is "zelvanor.top"; an input of fewer than four bytes has no file.
// Every file ends in a table of 260 bytes holding the game where it belongs: a
// file of a whole table is read, a shorter one is kept aside and a new table
// started; the game is never ended by an error.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/pages.h"
#include "fuzz/check.h"
#include "fuzz/scratch_dir.h"
#include "game/scores.h"
#include "game/state.h"
#include "platform/script/script.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Contents(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

int32_t ScoreAt(const uint8_t* entry) {
    return int32_t(uint32_t(entry[22]) | uint32_t(entry[23]) << 8 | uint32_t(entry[24]) << 16 |
                   uint32_t(entry[25]) << 24);
}

// The table's bytes with the game put in, worked out on the bytes themselves:
// the game goes above the first place with a lower score, the last place drops.
std::vector<uint8_t> Expected(std::vector<uint8_t> table, int32_t score) {
    const uint8_t entry[26] = {4,
                               'F',
                               'U',
                               'Z',
                               'Z',
                               0,
                               0,
                               0,
                               0,
                               10,
                               '0',
                               '5',
                               '/',
                               '0',
                               '3',
                               '/',
                               '1',
                               '9',
                               '9',
                               '8',
                               7,
                               0,
                               uint8_t(score),
                               uint8_t(score >> 8),
                               uint8_t(score >> 16),
                               uint8_t(score >> 24)};
    for (int place = 0; place < 10; ++place) {
        if (score > ScoreAt(table.data() + 26 * place)) {
            std::memmove(table.data() + 26 * (place + 1), table.data() + 26 * place,
                         size_t(26 * (9 - place)));
            std::memcpy(table.data() + 26 * place, entry, 26);
            break;
        }
    }
    return table;
}

std::vector<uint8_t> DefaultBytes() {
    ScoreTable table;
    DefaultScoreTable(table);
    std::vector<uint8_t> bytes(ScoreTableSize);
    ScoreTableToBytes(table, bytes.data());
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnterScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 404) return 0;
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    int32_t score = 0;
    std::vector<uint8_t> file;
    const bool hasFile = size >= 4;
    if (hasFile) {
        score = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                        uint32_t(data[3]) << 24);
        file.assign(data + 4, data + size);
        std::ofstream("zelvanor.top", std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

    Script script;
    script.Today(5, 3, 1998).IdleLimitMs(1000).At(100).Click();
    const ScriptEnd end = script.Run([score] {
        OpenVideo();
        ResetGameState();
        game.playerName = "FUZZ";
        game.levelNumber = 7;
        game.score = score;
        ShowScores();
    });
    FUZZ_CHECK(end == ScriptEnded && script.exitCode == 0, "end %d, exit %d: %s", int(end),
               script.exitCode, script.errorOutput.c_str());

    std::vector<uint8_t> table = DefaultBytes();
    if (hasFile && file.size() >= size_t(ScoreTableSize)) {
        table.assign(file.begin(), file.begin() + ScoreTableSize);
        FUZZ_CHECK(!fs::exists("zelvanor.top.damaged"), "a whole table was kept aside");
    } else if (hasFile) {
        FUZZ_CHECK(Contents("zelvanor.top.damaged") == file, "the damaged file was not kept");
        FUZZ_CHECK(script.errorOutput.find("zelvanor.top.damaged") != std::string::npos,
                   "the kept file is not named: %s", script.errorOutput.c_str());
    }
    const std::vector<uint8_t> saved = Contents("zelvanor.top");
    FUZZ_CHECK(saved == Expected(table, score), "the saved table is not the expected one");
    return 0;
}
