// zelvanor-levels: shows a level file as text, and builds a level file from
// such a text, and checks that levels can be cleared, for the designers of
// the level pack.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/checker/checker.h"
#include "tools/levels_files.h"
#include "tools/verdict_command.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "show") == 0)
        return ShowLevelFile(argv[2], std::cout, std::cerr);
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return BuildLevelFile(argv[2], argv[3], std::cerr);
    if (argc >= 2 && std::strcmp(argv[1], "check") == 0)
        return CheckCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    if (argc >= 2 && std::strcmp(argv[1], "orbits") == 0)
        return OrbitsCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    if (argc >= 2 && std::strcmp(argv[1], "verdict") == 0)
        return VerdictCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout,
                              std::cerr);
    std::cerr << "usage: zelvanor-levels show FILE\n"
                 "       zelvanor-levels build SOURCE FILE\n"
                 "       zelvanor-levels check [--runs N] [--seed F] [--speed S] [--effect E] "
                 "[--jobs J]\n"
                 "                             [--rising] FILE...\n"
                 "       zelvanor-levels orbits [--jobs J] [--bounces] FILE...\n"
                 "       zelvanor-levels verdict RECORD\n";
    return 2;
}
