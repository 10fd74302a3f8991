// The game program: the machine's options, then the game from the start-up to the score table.
#include "game/game.h"
#include "game/state.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // The one argument left after the machine's options is the directory of
    // the background pictures.
    PlatformStart(argc, argv, "zelvanor");
    RunGame();
}
