// The brick field: how a cell is drawn and what one hit does to each kind of
// brick (score, count of bricks left, capsules, ball speed, explosions).
#include "game/bricks.h"

#include "display/pages.h"
#include "game/capsules.h"
#include "game/state.h"

namespace {

constexpr int16_t CellWidth = 20;
constexpr int16_t CellHeight = 10;

bool InField(uint8_t col, uint8_t row) {
    return col < FieldColumns && row >= 1 && row <= FieldRows;
}

void DestroyScoring(uint8_t col, uint8_t row, int32_t points) {
    game.score += points;
    Cell(game.level, col, row) = BrickEmpty;
    --game.bricksLeft;
    SpawnCapsule(col, row);
}

}  // namespace

void DrawCell(uint8_t col, uint8_t row) {
    if (!InField(col, row)) return;  // there is no cell to draw: never read past the field
    const int16_t x = int16_t(CellWidth * col);
    const int16_t y = int16_t(CellHeight * row);
    CopyBlock(CellWidth, CellHeight, PageBackground, x, y, PageCompose, x, y, true);
    const uint8_t kind = Cell(game.level, col, row);
    if (kind != BrickEmpty) {
        // 16 brick pictures to a row of the sprite sheet, kind 1 at its corner.
        const int16_t spriteX = int16_t((kind - 1) % 16 * CellWidth);
        const int16_t spriteY = int16_t((kind - 1) / 16 * CellHeight);
        CopyBlock(CellWidth, CellHeight, PageSprites, spriteX, spriteY, PageCompose, x, y, false);
    }
}

void HitCell(uint8_t col, uint8_t row) {
    // col is a byte: the neighbour left of column 0 is column 255, ignored here.
    if (!InField(col, row)) return;
    uint8_t& cell = Cell(game.level, col, row);
    const uint8_t kind = cell;
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 8:
            DestroyScoring(col, row, 10 * kind);
            break;
        case 5:
        case 6:
        case 7:
            cell = uint8_t(kind + 1);
            break;
        case BrickFaster: {
            // The ball whose step made the hit; during the shots' step, the
            // last ball that the move step moved.
            Ball& ball = game.balls[game.currentBall];
            ball.speed *= 1.1;
            if (ball.speed > 2 * game.baseSpeed) ball.speed = 2 * game.baseSpeed;
            break;
        }
        case BrickSlower: {
            Ball& ball = game.balls[game.currentBall];
            ball.speed *= 0.9;
            if (ball.speed < game.baseSpeed / 2) ball.speed = game.baseSpeed / 2;
            break;
        }
        case BrickExplosive:
            // Emptied before the neighbours are hit, so a chain never comes back
            // here; a neighbour of several exploding bricks is hit once by each.
            cell = BrickEmpty;
            --game.bricksLeft;
            HitCell(uint8_t(col - 1), uint8_t(row - 1));
            HitCell(uint8_t(col - 1), row);
            HitCell(uint8_t(col - 1), uint8_t(row + 1));
            HitCell(col, uint8_t(row - 1));
            HitCell(col, uint8_t(row + 1));
            HitCell(uint8_t(col + 1), uint8_t(row - 1));
            HitCell(uint8_t(col + 1), row);
            HitCell(uint8_t(col + 1), uint8_t(row + 1));
            break;
        default:
            if (kind >= 12 && kind <= 21) DestroyScoring(col, row, 300);
            // 0, 4 and 22 to 255: nothing changes.
            break;
    }
    DrawCell(col, row);
}

uint8_t CellKindAt(int32_t x, int32_t y) {
    // Division rounds toward zero: x from -19 to -1 lies in column 0, which is
    // a real cell; y from -9 to 9 is row 0, the status line.
    const int32_t col = x / CellWidth;
    const int32_t row = y / CellHeight;
    if (col < 0 || col > 15 || row < 1 || row > 19) return BrickEmpty;
    return Cell(game.level, col, row);
}
