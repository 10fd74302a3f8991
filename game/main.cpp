// The game program: the machine's options, then the game from the start-up to the score table.
#include "game/game.h"
#include "game/state.h"
#include "platform/run.h"

int main(int argc, char** argv) {
    // The one argument left after the machine's options is the directory of
    // the background pictures. A recorded game ends on the same score, level
    // and lives when replayed.
    return RunProgram(argc, argv, GameProgram());
}
