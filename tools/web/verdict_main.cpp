// zelvanor-levels in the browser: the one command the editor asks of it.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/verdict_command.h"

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "verdict") != 0) {
        std::cerr << "usage: zelvanor-levels verdict RECORD\n";
        return 2;
    }
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    return VerdictCommand(arguments, std::cout, std::cerr);
}
