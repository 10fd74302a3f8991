// The level the editor's command-line argument names: a number of the game
// directory's levels, or a file's path. What holds no level is refused before
// any window opens.
#include <string>

#include "editor/editor.h"
#include "platform/host_calls.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void Refuse(const std::string& why) {
    PlatformError("zelvanor-editor: " + why);
    EndProgram(1);
}

// The number of a path the game would read as a level: ".../niveaux/niveau.031"
// is level 31; any other name has none (0).
uint16_t NumberOfPath(const std::string& path) {
    const std::string folder = "niveaux/niveau.";
    const size_t at = path.rfind(folder);
    if (at == std::string::npos || (at != 0 && path[at - 1] != '/')) return 0;
    const std::string digits = path.substr(at + folder.size());
    if (digits.empty() || digits.size() > 5) return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    const int32_t number = std::stoi(digits);
    // Only the name the game itself reads ("niveau.031", not "niveau.31").
    if (number < 1 || number > 65535 || NumberText(uint16_t(number)) != digits) return 0;
    return uint16_t(number);
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

void OpenLevelArgument(const std::string& argument) {
    std::string file = argument;
    uint16_t number = 0;
    if (AllDigits(argument)) {
        if (argument.size() > 5 || std::stoi(argument) < 1 || std::stoi(argument) > 65535)
            Refuse(argument + ": levels are numbered 1 to 65535");
        number = uint16_t(std::stoi(argument));
        file = LevelFileName(number);
    } else {
        number = NumberOfPath(argument);
    }

    DosFile level;
    FileOpen(level, file, 1);
    const uint16_t result = TakeIoResult();
    if (result == IoFileNotFound || result == IoPathNotFound)
        Refuse(file + ": no such level file in " + CurrentDirectory());
    if (result != IoOk)
        Refuse(file + ": cannot be read (error " + IntToText(result) + "): not a level file");
    const uint32_t size = FileSize(level);
    uint8_t bytes[LevelRecordSize];
    uint16_t got = 0;
    if (size == uint32_t(LevelRecordSize)) FileReadBytes(level, bytes, LevelRecordSize, &got);
    FileClose(level);
    TakeIoResult();
    if (size != uint32_t(LevelRecordSize) || got != LevelRecordSize)
        Refuse(file + ": " + IntToText(int32_t(size)) + " bytes, not a level file (a level holds " +
               IntToText(LevelRecordSize) + ")");

    LevelFromBytes(bytes, editor.level);
    editor.openedFile = file;
    editor.openedNumber = number;
}
