// The paddle: following the mouse in its three modes, drawing it, the cannon's
// fire, and the changes that capsules and codes make.
#pragma once

void UpdatePaddle();
void DrawPaddle();

void ResetPaddle();
void WidenPaddle();
void NarrowPaddle();
void CannonPaddle();
void FlyingPaddle();
