// Placeholder: replaced by the real routines.
#include "game/paddle.h"
void UpdatePaddle() {}
void DrawPaddle() {}
void ResetPaddle() {}
void WidenPaddle() {}
void NarrowPaddle() {}
void CannonPaddle() {}
void FlyingPaddle() {}
