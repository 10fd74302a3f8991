// A terminal, or nothing: the programs' words go where the system sends them.
#include <cstdlib>

#include "platform/sdl/console.h"

void OpenConsole() {}

void TellUnreadWords(int) {}
