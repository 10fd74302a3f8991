// The paddle: following the mouse in its three modes, drawing it, the cannon's
// fire, and the changes that capsules and codes make.
#pragma once

// Puts the background back over the paddle's place on the page being composed.
void ErasePaddle();
// Follows the mouse in the paddle's mode; where the paddle stops (the right
// edge, a brick in the flying paddle's way) the pointer is pulled back onto it.
void MovePaddle();
// The cannon paddle fires a pair of shots while the left button alone is down.
void FireCannon();
void DrawPaddle();

void ResetPaddle();
void WidenPaddle();
void NarrowPaddle();
void CannonPaddle();
void FlyingPaddle();
