// The game program: the display options, then the game from the start-up to the score table.
#include "game/game.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // The one argument left after the display options is the directory of
    // the background pictures.
    PlatformStart(argc, argv, "zelvanor");
    RunGame();
}
