// One level tried from the level editor: the game's passes on the designer's
// level, stopped where the game would leave it (the next level, the score table).
#include "game/trial.h"

#include "display/pages.h"
#include "game/balls.h"
#include "game/game.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/platform.h"

TrialSettings DefaultTrialSettings() {
    return TrialSettings{0, "", 5, 50, 25, 0, 3};
}

namespace {

void ShowEnd(const char* message) {
    ShowMessage(message);
    WaitWhileButtons(ButtonsLeft);
    WaitUntilButtons(ButtonsLeft);
    WaitWhileButtons(ButtonsLeft);
}

}  // namespace

TrialEnd PlayTrial(const LevelRecord& level, const TrialSettings& settings) {
    ResetGameState();
    SeedRandom();
    BuildAngleTable();
    game.level = level;
    game.levelNumber = settings.levelNumber;
    game.levelCode = settings.levelCode.substr(0, 8);
    game.bricksLeft = CountDestructible(level);
    game.optionFrequency = level.optionFrequency;
    game.playerName = "ESSAI";
    game.baseSpeed = settings.speed;
    game.paddleEffect = settings.effect;
    game.soundOn = settings.soundOn;
    game.lives = settings.lives;
    game.trying = 1;
    MouseSetSensitivity(settings.sensitivity, settings.sensitivity);
    MouseSetPosition(160, 190);
    ClearPage(PageCompose);

    TrialEnd end = TrialEsc;
    if (game.bricksLeft == 0) {
        end = TrialCleared;  // the game would go straight on to the next level
    } else {
        ShowMessage("READY ?");
        ServeBall();
        for (;;) {
            // Each end is caught before the pass that would take the game past
            // this level: the next level's file, or the serve that finds no life.
            if (game.bricksLeft == 0) {
                end = TrialCleared;
                break;
            }
            if (game.lives == 0 || (game.ballCount == 0 && game.lives == 1)) {
                game.lives = 0;
                end = TrialGameOver;
                break;
            }
            if (!PlayPass()) break;
        }
    }
    game.trying = 0;
    if (end == TrialCleared) ShowEnd("BRAVO !");
    if (end == TrialGameOver) ShowEnd("GAME OVER...");
    return end;
}
