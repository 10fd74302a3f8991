// install_data_driver SRC DEST: sets the game directory DEST up from the
// shipped data SRC, as the programs do at start, for the set-up's script test.
#include <cstdio>

#include "platform/desktop/gamedir.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: install_data_driver SRC DEST\n");
        return 2;
    }
    return SetUpGameDirectory(argv[1], argv[2], "zelvanor") ? 0 : 1;
}
