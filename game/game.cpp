// The game's top: the start-up, the passes of play in their fixed order, and
// the end at the score table.
#include "game/game.h"

#include "display/pages.h"
#include "game/balls.h"
#include "game/capsules.h"
#include "game/console.h"
#include "game/levelstart.h"
#include "game/paddle.h"
#include "game/pixel.h"
#include "game/rules.h"
#include "game/scores.h"
#include "game/serve.h"
#include "game/shots.h"
#include "game/startup.h"
#include "game/state.h"
#include "platform/platform.h"

bool PlayPass() {
    // The first pass of the game comes here too: bricksLeft starts at 0.
    if (game.bricksLeft == 0) {
        LoadNextLevel();
        ShowMessage("READY ?");
        ServeBall();
    }

    if (!game.clockFrozen) game.timeLeft = ClockTimeLeft();
    DrawStatusLine();

    if (game.ballCount == 0) {
        game.lives = uint8_t(game.lives - 1);
        ShowMessage("PLUS DE BALLE !");
        ServeBall();  // with no life left it ends in the game-over screen
    }

    // A lost ball closes up the array: the ball that moves into its slot is
    // moved next, so every other ball still moves exactly once.
    uint8_t slot = 1;
    while (slot <= game.ballCount) {
        uint8_t before = game.ballCount;
        game.currentBall = slot;
        MoveBall(slot);
        if (game.ballCount == before) ++slot;
    }

    MoveCapsules();
    ErasePaddle();
    MovePaddle();
    FireCannon();
    MoveShots();

    for (uint8_t i = 1; i <= game.ballCount; ++i) {
        const Ball& ball = game.balls[i];
        DrawBall(PixelOf(ball.x), PixelOf(ball.y), ball.kind);
    }
    DrawCapsules();
    DrawPaddle();

    if (MouseButtons() == ButtonsRight) PauseConsole();

    // The frame reaches the window right away, within the same refresh.
    CopyPage(PageCompose, PageScreen);
    PaceFrame();

    // Time up is tested after the present, so the pass's frame is seen first.
    if (game.timeLeft <= 0) {
        game.lives = uint8_t(game.lives - 1);
        ShowMessage("TIME UP !");
        ServeBall();
    }

    // Esc is seen only while it is held at the end of a pass; the key itself
    // stays in the keyboard buffer.
    return LastScanCode() != ScanEsc;
}

ProgramSummary GameSummary() {
    return {game.score, game.levelNumber, game.lives, game.timeLeft};
}

void RunGame() {
    TellRules(RulesVersion);
    // Every run of the game, recorded or replayed, in a program, the hall or a
    // test, is read at its checks and its end by this one summary.
    SetSummaryReader(GameSummary);
    ResetGameState();
    StartUp();
    game.lives = 3;
    while (PlayPass()) {
    }
    WaitUntilButtons(ButtonsNone);
    ShowScores();
}

const Program& GameProgram() {
    static const Program program{"zelvanor", RunGame, GameSummary, ResetGameState};
    return program;
}
