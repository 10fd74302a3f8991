// Shots of the cannon paddle: single pixels rising until a brick or the status line.
#pragma once

void MoveShots();
