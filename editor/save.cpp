// Saving the edited level as a new level file, under the first free number.
#include <string>

#include "editor/editor.h"
#include "levels/codes.h"
#include "platform/backend.h"
#include "platform/platform.h"

namespace {

// The result has been taken, so IoCheck cannot report it: say it here.
[[noreturn]] void Stop(uint16_t result, const char* operation, const std::string& name) {
    PlatformError("zelvanor-editor: error " + std::to_string(result) + " " + operation + " \"" +
                  name + "\"");
    EndProgram(result);
}

}  // namespace

uint16_t FindFreeLevelNumber(uint16_t from) {
    for (uint16_t number = from;; ++number) {
        std::string name = LevelFileName(number);
        DosFile probe;
        FileOpen(probe, name, LevelRecordSize);
        uint16_t result = TakeIoResult();
        if (result == IoOk) {
            FileClose(probe);
            TakeIoResult();  // a probe's close tells nothing about the number
            continue;
        }
        // Free only when nothing is there at all. The game stops at the first
        // level it cannot open: a level saved past a directory, a link that
        // leads nowhere or an unreadable file would never be played.
        if (result == IoFileNotFound && !FileNameTaken(name)) return number;
        Stop(result, "opening", name);
    }
}

uint16_t SaveLevel() {
    uint8_t bytes[LevelRecordSize];
    LevelToBytes(editor.level, bytes);

    uint16_t number = FindFreeLevelNumber(1);
    for (;;) {
        std::string name = LevelFileName(number);
        DosFile file;
        // Exclusive: the file appears under its name only at a successful close,
        // and never over a file that exists by then.
        FileCreateNew(file, name, LevelRecordSize);
        IoCheck();
        FileWrite(file, bytes);
        IoCheck();
        FileClose(file);
        uint16_t result = TakeIoResult();
        if (result == IoOk) return number;
        if (result != IoFileExists) Stop(result, "closing", name);
        // The name was taken since the probe. Another editor's level there
        // moves the save on to the next free number; anything else stops it.
        number = FindFreeLevelNumber(number);
    }
}

void ReportSave(uint16_t number) {
    std::string name = LevelFileName(number);
    std::string line = "saved level " + IntToText(number) + " as " + name;
    // The level prompt and the console's jump reach levels 1 to 999 only.
    if (number <= 999)
        line += ", level code " + MakeLevelCode(number);
    else
        line += " (no level code: codes reach level 999)";
    WriteTextLine(line);

    // The game reads the limit as a signed 16-bit number of seconds, and a
    // serve whose time left is 0 or less ends at the first pass.
    int16_t seconds = int16_t(editor.level.timeLimit);
    if (seconds > 0) return;
    std::string warning = "zelvanor-editor: warning: level " + IntToText(number) +
                          " has a time limit of " + IntToText(editor.level.timeLimit) + " seconds";
    if (seconds < 0) warning += ", which the game reads as " + IntToText(seconds);
    warning +=
        ": it times out the moment it is served (TIME UP !), so every game that reaches it ends "
        "there; remove " +
        name + ", or set its TIME (1 to 32767) with zelvanor-levels show and build";
    PlatformError(warning);
}
