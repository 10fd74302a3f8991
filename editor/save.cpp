// Saving the edited level: as a new level file under the first free number,
// or in place of the level opened, its previous version kept in a backup.
#include <string>
#include <vector>

#include "editor/editor.h"
#include "levels/codes.h"
#include "platform/host_calls.h"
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

namespace {

// The game reads the limit as a signed 16-bit number of seconds, and a serve
// whose time left is 0 or less ends at the first pass.
void WarnOfTime(const std::string& level, const std::string& name) {
    int16_t seconds = int16_t(editor.level.timeLimit);
    if (seconds > 0) return;
    std::string warning = "zelvanor-editor: warning: " + level + " has a time limit of " +
                          IntToText(editor.level.timeLimit) + " seconds";
    if (seconds < 0) warning += ", which the game reads as " + IntToText(seconds);
    warning +=
        ": it times out the moment it is served (TIME UP !), so every game that reaches it ends "
        "there; remove " +
        name + ", or set its TIME (1 to 32767) with zelvanor-levels show and build";
    PlatformError(warning);
}

void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    DosFile file;
    FileCreate(file, name, 1);
    IoCheck();
    for (uint8_t byte : bytes) {
        FileWrite(file, &byte);
        IoCheck();
    }
    FileClose(file);
    IoCheck();
}

}  // namespace

std::string BackupName(const std::string& file) {
    return file + ".bak";
}

void SaveInPlace() {
    // The file as it is now, whatever happened to it since it was opened, is
    // the version the backup keeps. A file gone since has nothing to keep.
    std::vector<uint8_t> previous;
    DosFile file;
    FileOpen(file, editor.openedFile, 1);
    bool present = TakeIoResult() == IoOk;
    if (present) {
        uint8_t chunk[4096];
        uint16_t got = 0;
        do {
            FileReadBytes(file, chunk, sizeof chunk, &got);
            IoCheck();
            previous.insert(previous.end(), chunk, chunk + got);
        } while (got == sizeof chunk);
        FileClose(file);
        IoCheck();
        // The backup is whole before the level is replaced: a failure on the
        // way leaves the level as it was.
        Write(BackupName(editor.openedFile), previous);
    }
    uint8_t bytes[LevelRecordSize];
    LevelToBytes(editor.level, bytes);
    Write(editor.openedFile, std::vector<uint8_t>(bytes, bytes + LevelRecordSize));
    editor.keptBackup = present;
}

namespace {

std::string ScreenText(std::string text) {
    for (char& c : text) c = UpCase(c);
    return text;
}

constexpr const char* LeaveLine = "UN CLIC OU UNE TOUCHE POUR FINIR.";

}  // namespace

void WaitAfterSave() {
    while (KeyWaiting()) GetKey();
    while (MouseButtons() != ButtonsNone && !KeyWaiting()) IdleWait();
    while (MouseButtons() == ButtonsNone && !KeyWaiting()) IdleWait();
}

void ReportSaveInPlace() {
    const std::string& name = editor.openedFile;
    const uint16_t number = editor.openedNumber;
    std::string line = number != 0 ? "saved level " + IntToText(number) + " in place as " + name
                                   : "saved the level in place as " + name;
    if (number >= 1 && number <= 999) line += ", level code " + MakeLevelCode(number);
    line += editor.keptBackup ? "; the previous version is kept as " + BackupName(name)
                              : " (no previous version was there to keep)";
    WriteTextLine(line);
    // The opened file's path may be anywhere and long: the screen names the level.
    std::string saved = number != 0 ? "NIVEAU " + NumberText(number) + " ENREGISTRE"
                                    : std::string("NIVEAU ENREGISTRE");
    saved += editor.keptBackup ? ", ANCIENNE VERSION EN .BAK" : ".";
    DrawStripLines(saved,
                   number >= 1 && number <= 999 ? "PASSWORD : " + MakeLevelCode(number)
                                                : std::string("PAS DE PASSWORD POUR CE FICHIER."),
                   LeaveLine);
    WarnOfTime(number != 0 ? "level " + IntToText(number) : name, name);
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
    DrawStripLines("NIVEAU " + NumberText(number) + " ENREGISTRE SOUS " + ScreenText(name),
                   number <= 999 ? "PASSWORD : " + MakeLevelCode(number)
                                 : "PAS DE PASSWORD : LES CODES VONT JUSQU AU NIVEAU 999.",
                   LeaveLine);
    WarnOfTime("level " + IntToText(number), name);
}
