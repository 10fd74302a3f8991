// Where this program's own file is: an installation keeps its programs side
// by side, with the shipped data near them.
#pragma once

#include <filesystem>

// Empty when the system does not say.
std::filesystem::path ProgramDirectory();
