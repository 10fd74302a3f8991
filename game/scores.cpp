// The ten-place high-score table: the file "zelvanor.top", the insertion of the
// finished game, and the table shown until a click ends the program.
#include "game/scores.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "display/font.h"
#include "display/pages.h"
#include "game/state.h"
#include "levels/level.h"
#include "platform/host_calls.h"
#include "platform/platform.h"

static const char scoreFileName[] = "zelvanor.top";

void ScoreTableToBytes(const ScoreTable& table, uint8_t bytes[ScoreTableSize]) {
    for (int i = 0; i < 10; ++i) {
        const ScoreEntry& entry = table.entries[i];
        uint8_t* out = bytes + i * ScoreEntrySize;
        out[0] = entry.nameLength;
        std::memcpy(out + 1, entry.name, 8);
        out[9] = entry.dateLength;
        std::memcpy(out + 10, entry.date, 10);
        out[20] = uint8_t(entry.level);
        out[21] = uint8_t(entry.level >> 8);
        uint32_t score = uint32_t(entry.score);
        for (int b = 0; b < 4; ++b) out[22 + b] = uint8_t(score >> (8 * b));
    }
}

void ScoreTableFromBytes(const uint8_t bytes[ScoreTableSize], ScoreTable& table) {
    for (int i = 0; i < 10; ++i) {
        ScoreEntry& entry = table.entries[i];
        const uint8_t* in = bytes + i * ScoreEntrySize;
        entry.nameLength = in[0];
        std::memcpy(entry.name, in + 1, 8);
        entry.dateLength = in[9];
        std::memcpy(entry.date, in + 10, 10);
        entry.level = uint16_t(in[20] | in[21] << 8);
        uint32_t score = 0;
        for (int b = 0; b < 4; ++b) score |= uint32_t(in[22 + b]) << (8 * b);
        entry.score = int32_t(score);
    }
}

// Text fields are kept with zeros past their length, so a written file has no stray bytes.
static void SetText(char* field, uint8_t& length, int size, std::string_view text) {
    length = uint8_t(std::min<size_t>(text.size(), size_t(size)));
    std::memset(field, 0, size_t(size));
    std::memcpy(field, text.data(), length);
}

void DefaultScoreTable(ScoreTable& table) {
    for (ScoreEntry& entry : table.entries) {
        SetText(entry.name, entry.nameLength, 8, "TAMIZO");
        SetText(entry.date, entry.dateLength, 10, "17/01/1998");
        entry.level = 0;
        entry.score = 0;
    }
}

int InsertScore(ScoreTable& table, const ScoreEntry& entry) {
    for (int place = 0; place < 10; ++place) {
        // Strictly greater: an equal score stays below the one already there.
        if (entry.score > table.entries[place].score) {
            for (int i = 9; i > place; --i) table.entries[i] = table.entries[i - 1];
            table.entries[place] = entry;
            return place + 1;
        }
    }
    return 0;
}

static std::string TwoDigits(int value) {
    std::string text = IntToText(value);
    if (value < 10) text.insert(0, 1, '0');
    return text;
}

// Today as day/month/year: "05/03/1998".
static std::string DateText() {
    Date today = GetDate();
    std::string text =
        TwoDigits(today.day) + "/" + TwoDigits(today.month) + "/" + IntToText(today.year);
    return text.substr(0, 10);
}

// A file written by something else may hold lengths beyond its fields: show
// no more than the field holds.
static std::string_view FieldText(const char* field, uint8_t length, int size) {
    return std::string_view(field, std::min<size_t>(length, size_t(size)));
}

// A file shorter than one table (cut by a full disk or by hand; the game's own
// writes never make one) would end every game with a read error, and so no
// score could ever be recorded again. It is kept under a free name of its own,
// named on stderr, and the game goes on as if there were no file. When it
// cannot be kept, the game ends with the error and the file stays as it is.
static void KeepDamagedScoreFile(uint32_t size) {
    uint16_t result = IoOk;
    std::string aside;
    for (int n = 1; n <= 99; ++n) {
        aside = std::string(scoreFileName) + ".damaged";
        if (n > 1) {
            aside += '.';
            aside += IntToText(n);
        }
        FileRename(scoreFileName, aside);
        result = TakeIoResult();
        if (result != IoFileExists) break;
    }
    if (result != IoOk) {
        PlatformError("zelvanor: error " + std::to_string(result) + " renaming \"" + scoreFileName +
                      "\": it is damaged and could not be kept aside");
        EndProgram(result);
    }
    PlatformError("zelvanor: \"" + std::string(scoreFileName) + "\" is damaged (" +
                  std::to_string(size) + " bytes, a score table holds " +
                  std::to_string(ScoreTableSize) + "): kept as \"" + aside +
                  "\", a new table is started");
}

static void LoadScoreTable(ScoreTable& table) {
    DosFile file;
    FileOpen(file, scoreFileName, 1);
    if (TakeIoResult() != 0) {
        DefaultScoreTable(table);
        return;
    }
    const uint32_t size = FileSize(file);
    IoCheck();
    if (size < uint32_t(ScoreTableSize)) {
        FileClose(file);
        IoCheck();
        KeepDamagedScoreFile(size);
        DefaultScoreTable(table);
        return;
    }
    uint8_t bytes[ScoreTableSize];
    FileReadBytes(file, bytes, ScoreTableSize,
                  nullptr);  // bytes after the table are never looked at
    IoCheck();
    FileClose(file);
    IoCheck();
    ScoreTableFromBytes(bytes, table);
}

// Written after every game, even when nothing changed. The platform writes the
// new file aside and puts it in place at the close, so a failed write ends the
// program with the old table still there; a table kept behind a link, or with
// its own permission bits, stays so.
static void SaveScoreTable(const ScoreTable& table) {
    uint8_t bytes[ScoreTableSize];
    ScoreTableToBytes(table, bytes);
    DosFile file;
    FileCreate(file, scoreFileName, ScoreTableSize);
    IoCheck();
    FileWrite(file, bytes);
    IoCheck();
    FileClose(file);
    IoCheck();
}

static void DrawScoreTable(const ScoreTable& table) {
    ClearPage(PageScreen);
    DrawText(PageScreen, 103, 30, "TABLEAU DES SCORES.", TextColour);
    for (int place = 1; place <= 10; ++place) {
        const ScoreEntry& entry = table.entries[place - 1];
        int16_t y = int16_t(60 + 10 * place);
        DrawText(PageScreen, 24, y, FieldText(entry.name, entry.nameLength, 8), TextColour);
        DrawText(PageScreen, 72, y, " : " + IntToText(entry.score), TextColour);
        DrawText(PageScreen, 138, y, "NIVEAU " + NumberText(entry.level), TextColour);
        DrawText(PageScreen, 210, y,
                 "LE " + std::string(FieldText(entry.date, entry.dateLength, 10)), TextColour);
    }
}

void ShowScores() {
    ScoreTable table;
    LoadScoreTable(table);

    ScoreEntry entry;
    SetText(entry.name, entry.nameLength, 8, game.playerName);
    SetText(entry.date, entry.dateLength, 10, DateText());
    entry.level = game.levelNumber;
    entry.score = game.score;
    InsertScore(table, entry);

    SaveScoreTable(table);
    DrawScoreTable(table);

    // A press still held from the previous screen must be let go first.
    WaitWhileButtons(ButtonsLeft);
    WaitUntilButtons(ButtonsLeft);

    CloseVideo();
    while (KeyWaiting()) GetKey();
    EndProgram(0);
}
