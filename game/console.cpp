// The pause: the panel over the frozen frame, the blind code console typed
// while it shows, and the seven codes it knows.
#include "game/console.h"

#include <string_view>

#include "display/font.h"
#include "display/pages.h"
#include "game/balls.h"
#include "game/levelstart.h"
#include "game/paddle.h"
#include "game/serve.h"
#include "game/state.h"
#include "platform/platform.h"

namespace {

// The line typed since the console opened or since the last confirmed code,
// letters already in capitals. Printable keys past the 255th are ignored.
char typedLine[MaxLineLength + 1];
uint8_t typedLength;

void ErasePaddle() {
    // With the size the paddle has before the change.
    CopyBlock(game.paddleWidth, game.paddleHeight, PageBackground, int16_t(game.paddleX),
              int16_t(game.paddleY), PageCompose, int16_t(game.paddleX), int16_t(game.paddleY),
              true);
}

// The number in characters 5 to 7 of the line; anything that is not a number
// (or nothing) reads as 0, which means "the next level".
uint16_t JumpTarget(std::string_view line) {
    std::string_view digits = line.size() > 4 ? line.substr(4, 3) : std::string_view();
    int32_t value = 0;
    if (ParseInt(digits, value) != 0) value = 0;
    return uint16_t(value);  // the low 16 bits, as a level number
}

void JumpToLevel(uint16_t target) {
    // LoadNextLevel advances by one first: target 0 keeps the current number
    // and so loads the level after it.
    if (target != 0) game.levelNumber = uint16_t(target - 1);
    LoadNextLevel();  // does not return when the level has no file
    ClearPage(PageScreen);
    DrawText(PageScreen, 139, 97, "READY ?", TextColour);
    ServeBall();  // starts the level clock itself
}

// Confirms the typed line. Returns true after a level jump, which ends the pause.
bool ConfirmLine() {
    std::string_view line(typedLine, typedLength);
    if (!line.empty()) TellConsoleLine(line);
    if (line == "ZUMO") {
        ErasePaddle();
        CannonPaddle();
        BeepCatch();
    } else if (line == "PELK") {
        ErasePaddle();
        FlyingPaddle();  // the pointer is put on the paddle when the pause ends
        BeepCatch();
    } else if (line == "NIRA") {
        if (game.lives < 99) {
            ++game.lives;
            BeepCatch();
        }
    } else if (line == "TOSU") {
        game.lives = 99;
        BeepCatch();
    }
    // A level tried in the editor has no levels around it to jump to.
    if (line.substr(0, 4) == "BAXE" && !game.trying) {
        JumpToLevel(JumpTarget(line));
        return true;
    }
    if (line == "WEMI") {
        game.clockFrozen = 1;
        BeepCatch();
    } else if (line == "HODY") {
        if (game.ballCount < MaxBalls) {
            AddBall();
            BeepCatch();
        }
    }
    typedLength = 0;
    return false;
}

}  // namespace

void PauseConsole() {
    // The panel goes straight onto the screen; page 1 keeps the frame to resume.
    CopyBlock(90, 15, PageSprites, 0, 185, PageScreen, 115, 92, false);
    typedLength = 0;
    WaitWhileButtons(ButtonsRight);
    // Keys typed during play do not start the line.
    while (KeyWaiting()) GetKey();

    while (MouseButtons() != ButtonsRight) {
        if (!KeyWaiting()) {
            IdleWait();
            continue;
        }
        uint16_t key = ReadKeyCode();
        if (key == 8) {
            if (typedLength > 0) --typedLength;
        } else if (key == 13) {
            if (ConfirmLine()) return;  // a level jump: the serve has restarted play
        } else if (key >= 32 && key <= 255) {
            if (typedLength < MaxLineLength) typedLine[typedLength++] = UpCase(char(key));
        }
    }
    WaitWhileButtons(ButtonsRight);
    MouseSetPosition(game.paddleX, game.paddleY);
    // The clock restarts from the time that was left: the pause does not count.
    StartLevelClock(game.timeLeft);
}
