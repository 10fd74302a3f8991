// The SHA-256 the hall names packs and games by: the game's own, included
// from this one place so that a move of it touches one line.
#pragma once

#include "platform/desktop/sha256.h"
