// Start-up: the mouse, the screen, the angle table, the title and the intro,
// the sprite sheet, the six prompts, the level of a typed code and the count
// of background pictures.
#include "game/startup.h"

#include <string>

#include "display/data_check.h"
#include "display/font.h"
#include "display/pages.h"
#include "display/pcx.h"
#include "game/balls.h"
#include "game/intro.h"
#include "game/levelstart.h"
#include "game/state.h"
#include "game/title.h"
#include "levels/codes.h"
#include "levels/level.h"
#include "platform/platform.h"

static std::string Ask(int16_t y, const char* prompt, TypingHint typing = TypingText) {
    HintTyping(typing);
    std::string answer = ReadLine(PageScreen, 100, y, prompt, TextColour);
    HintTyping(TypingText);
    return answer;
}

// A text that is not wholly a number reads as 0; nothing is refused.
static int32_t IntegerAnswer(const std::string& answer) {
    int32_t value = 0;
    ParseInt(answer, value);
    return value;
}

static void AskSettings() {
    const std::string name = Ask(72, "NOM ? ");
    game.playerName = name.substr(0, 8);
    // The code's level is the game's only once every question is answered: a
    // run closed at the prompts has reached no level, and is not kept.
    const std::string code = Ask(82, "PASSWORD ? ");
    const uint16_t codeLevel = LevelFromCode(code);

    std::string speed = Ask(92, "VITESSE (5) ? ", TypingNumber);
    game.baseSpeed = 5;
    if (!speed.empty()) {
        double value = 0;
        ParseReal(speed, value);
        game.baseSpeed = value;
    }

    std::string effect = Ask(102, "EFFET (50) ? ", TypingNumber);
    game.paddleEffect = effect.empty() ? 50 : uint8_t(IntegerAnswer(effect));  // low 8 bits

    std::string sensitivity = Ask(112, "SENSIBILITE (25) ? ", TypingNumber);
    uint16_t mouseSpeed = sensitivity.empty() ? 25 : uint16_t(IntegerAnswer(sensitivity));
    MouseSetSensitivity(mouseSpeed, mouseSpeed);

    const std::string sound = Ask(122, "SON (N) ? ");
    game.soundOn = sound == "O" ? 1 : 0;
    game.levelNumber = codeLevel;
    TellStartAnswers({name, code, speed, effect, sensitivity, sound});
}

// A code's level is played only when its file is there; LoadNextLevel adds
// one before it reads, so the level before it is kept.
static void CheckChosenLevel() {
    if (game.levelNumber == 0) return;
    DosFile file;
    FileOpen(file, LevelFileName(game.levelNumber), LevelRecordSize);
    if (TakeIoResult() != 0) {
        game.levelNumber = 0;
        return;
    }
    FileClose(file);
    IoCheck();
    game.levelNumber = uint16_t(game.levelNumber - 1);
}

// The pictures numbered from 1 without a gap; a file only has to open.
static void CountBackgrounds() {
    do {
        game.backgroundCount = uint16_t(game.backgroundCount + 1);
        DosFile file;
        FileOpen(file, BackgroundFileName(game.backgroundCount), 128);
        FileClose(file);
    } while (TakeIoResult() == 0);
    game.backgroundCount = uint16_t(game.backgroundCount - 1);
}

void StartUp() {
    // First of all, so that a game started without its data says so in the
    // terminal instead of playing on noise and black screens.
    RequireSpriteSheet("zelvanor", "start the game with ./play");
    SeedRandom();
    if (!MouseReset()) {
        // Still in text mode: nothing has been drawn or read yet.
        WriteTextLine("Need a mouse !");
        Bell();
        EndProgram(0);
    }
    MouseSetPosition(160, 190);
    OpenVideo();
    BuildAngleTable();
    TitleScreen();
    PlayIntro();
    ClearPage(PageScreen);
    ClearPage(PageCompose);
    LoadPcx(SpriteSheetFile, PageSprites, 0, 40);

    // Keys pressed during the title and the intro must not reach the name.
    while (KeyWaiting()) GetKey();

    AskSettings();
    CheckChosenLevel();
    CountBackgrounds();
}
