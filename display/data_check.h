// The installation's data as both programs find it: the sprite sheet in the
// current directory, checked before anything is shown.
#pragma once

#include <string_view>

// The picture both programs draw everything from.
constexpr std::string_view SpriteSheetFile = "briks.pcx";

// Ends the program with exit code 1 when the sprite sheet cannot be opened in
// the current directory: one line on stderr says what is missing, where, and
// how to get it (`start`: how to start the program with its data, as in
// "start the game with ./play"). Without the sheet every picture would be
// noise, so this runs before any window opens.
void RequireSpriteSheet(std::string_view program, std::string_view start);
