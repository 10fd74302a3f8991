// Starting the next level: its file, its bricks to destroy, its title screen and background.
#pragma once

#include <cstdint>
#include <string>

void LoadNextLevel();

// The background picture `number`: the program's argument (a directory) + "/data.007";
// "data.007" in the current directory when there is no argument.
std::string BackgroundFileName(uint16_t number);
