// The version of the game's rules: whatever changes where a recorded game
// goes (a brick's points, a ball's speed, an angle, a picture drawn) raises
// it, and the demos are recorded again (scripts/record-demos.sh). A
// recording keeps it, and a replay under other rules says so first.
// tests/game_rules_test.cpp keeps, beside each version, a fingerprint of
// scripted games that fails when a rule changes and the number does not.
#pragma once

#include <cstdint>

// 1: the rules the first demos were recorded with. 2: three entries of the
// angle table, the nearest doubles to their cosines and sines.
constexpr uint16_t RulesVersion = 2;
