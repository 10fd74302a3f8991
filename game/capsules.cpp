// Placeholder: replaced by the real routines.
#include "game/capsules.h"
void SpawnCapsule(uint8_t, uint8_t) {}
void MoveCapsules() {}
void DrawCapsules() {}
