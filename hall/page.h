// The hall's page for people, in French: the packs and their tables, each
// game playable in the browser game page.
#pragma once

#include <string>

// `playerPage`: the browser game's page, which plays the game at ?replay=URL.
std::string HallPage(const std::string& playerPage);
