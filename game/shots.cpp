// Shots of the cannon paddle: single pixels rising until a brick or the status
// line. Unlike balls and capsules they are drawn as they move.
#include "game/shots.h"

#include "display/pages.h"
#include "game/bricks.h"
#include "game/pixel.h"
#include "game/serve.h"
#include "game/state.h"

constexpr uint8_t ShotColour = 38;

void MoveShots() {
    for (int slot = 1; slot <= MaxShots; ++slot) {
        Shot& shot = game.shots[slot];
        if (!shot.active) continue;
        const int16_t x = int16_t(shot.x);

        PutPixel(PageCompose, x, PixelOf(shot.y), GetPixel(PageBackground, x, PixelOf(shot.y)));
        shot.y -= shot.speed;
        // Ended before it is drawn: a shot never shows on the status line.
        if (shot.y < 10) {
            shot.active = 0;
            continue;
        }
        const int16_t y = PixelOf(shot.y);
        PutPixel(PageCompose, x, y, ShotColour);
        // Only the cell under the new position: a shot faster than a row a
        // pass can skip a brick.
        if (CellKindAt(x, y) != BrickEmpty) {
            HitCell(uint8_t(x / 20), uint8_t(y / 10));  // its redraw removes the pixel
            BeepBrick();
            shot.active = 0;
        }
    }
}
