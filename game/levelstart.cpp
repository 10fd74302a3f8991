// Starting the next level: its file, the bricks to destroy, its title screen
// with number, name and code, and its background picture.
#include "game/levelstart.h"

#include <string>

#include "display/font.h"
#include "display/pages.h"
#include "display/pcx.h"
#include "game/serve.h"
#include "game/state.h"
#include "levels/codes.h"
#include "levels/level.h"
#include "platform/platform.h"

std::string BackgroundFileName(uint16_t number) {
    // With no directory given the pictures are looked for in the current one.
    std::string directory = ProgramArgument(1);
    std::string name = "data." + NumberText(number);
    return directory.empty() ? name : directory + "/" + name;
}

void LoadNextLevel() {
    game.levelNumber = uint16_t(game.levelNumber + 1);
    std::string number = NumberText(game.levelNumber);

    DosFile file;
    FileOpen(file, LevelFileName(game.levelNumber), LevelRecordSize);
    if (TakeIoResult() != 0) GameWon();  // no next level: the game is won
    uint8_t bytes[LevelRecordSize];
    FileRead(file, bytes);
    IoCheck();
    FileClose(file);
    IoCheck();
    LevelFromBytes(bytes, game.level);

    game.bricksLeft = CountDestructible(game.level);
    game.optionFrequency = game.level.optionFrequency;
    game.levelCode = MakeLevelCode(game.levelNumber).substr(0, 8);

    // The name is centred from what is shown: a length byte above 50 shows 50 characters.
    std::string name = LevelName(game.level);
    ClearPage(PageScreen);
    DrawText(PageScreen, 130, 90, "NIVEAU " + number, TextColour);
    DrawText(PageScreen, int16_t(160 - 3 * int(name.size())), 100, name, TextColour);
    DrawText(PageScreen, int16_t(127 - 3 * int(number.size())), 110, "PASSWORD : " + game.levelCode,
             TextColour);

    if (game.backgroundCount == 0) {
        ClearPage(PageBackground);
    } else {
        // The pictures are used in turn; 16-bit arithmetic as the level number has.
        game.backgroundNumber = uint16_t(uint16_t(game.levelNumber - 1) % game.backgroundCount + 1);
        // Colours 40 to 255 are the background's, 0 to 39 stay the sprite sheet's.
        LoadPcx(BackgroundFileName(game.backgroundNumber), PageBackground, 40, 216);
    }

    // The title stays over the new background's palette until the click.
    WaitUntilButtons(ButtonsLeft);
    WaitWhileButtons(ButtonsLeft);
}
