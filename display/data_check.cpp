// The check that the installation's data is there before a program starts.
#include "display/data_check.h"

#include <string>

#include "platform/host_calls.h"
#include "platform/platform.h"

void RequireSpriteSheet(std::string_view program, std::string_view start) {
    DosFile probe;
    FileOpen(probe, SpriteSheetFile, 1);
    uint16_t result = TakeIoResult();
    if (result == IoOk) {
        FileClose(probe);
        TakeIoResult();  // a probe's close tells nothing about the data
        return;
    }
    std::string line(program);
    line += ": ";
    line += SpriteSheetFile;
    line += ", the game's sprite sheet, ";
    line += result == IoFileNotFound ? "is missing in " : "cannot be read in ";
    line += CurrentDirectory();
#ifdef _WIN32
    // The Windows folder is all a player has: its data folder went astray.
    (void)start;
    line += ": the data folder that comes with ";
    line += program;
    line += ".exe is not beside it; unzip the whole folder zelvanor-" ZELVANOR_VERSION
            "-win64 again and start ";
    line += program;
    line += ".exe from there";
#else
    line += "; ";
    line += start;
    line +=
        " in the source tree (it builds and installs the data), or install the zelvanor package";
#endif
    PlatformError(line);
    EndProgram(1);
}
