// Saving the edited level as a new level file, under the first free number.
#include <string>

#include "editor/editor.h"
#include "platform/backend.h"
#include "platform/platform.h"

uint16_t FindFreeLevelNumber(uint16_t from) {
    uint16_t number = from;
    for (;;) {
        DosFile probe;
        FileOpen(probe, LevelFileName(number), LevelRecordSize);
        if (TakeIoResult() != IoOk) return number;
        FileClose(probe);
        TakeIoResult();  // a probe's close tells nothing about the number
        ++number;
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
        if (result != IoFileExists) {
            // The result has been taken, so IoCheck cannot report it: say it here.
            PlatformError("zelvanor-editor: error " + std::to_string(result) + " closing \"" +
                          name + "\"");
            EndProgram(result);
        }
        // Another editor saved this number since it was found free: the next one.
        number = FindFreeLevelNumber(uint16_t(number + 1));
    }
}
