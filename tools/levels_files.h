// The level tool's commands over files. Both return the exit code: 0 done,
// 1 failed (with a message on `err` naming the file, and the line for a text).
#pragma once

#include <ostream>
#include <string>

// Prints the level file's text form on `out`.
int ShowLevelFile(const std::string& path, std::ostream& out, std::ostream& err);
// Makes a level file from a text; writes nothing when the text has a fault.
int BuildLevelFile(const std::string& source, const std::string& target, std::ostream& err);
