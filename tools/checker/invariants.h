// What every pass of play must leave true of the game state: counts within
// their arrays, the bricks left equal to the counted cells, every position in
// its range and every sprite on the page. The soak checks it pass by pass.
#pragma once

#include <string>

// Empty when every invariant holds; otherwise what is broken, with the values.
std::string BrokenInvariant();
