// The pointer's motion and its arrow.
#include "platform/pc/pointer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr double MaxX = 639;
constexpr double MaxY = 199;

// 11 rows of the arrow: '#' white, 'o' black outline, '.' transparent.
constexpr const char* arrow[] = {
    "o.......", "oo......", "o#o.....", "o##o....", "o###o...", "o####o..",
    "o#####o.", "o###ooo.", "o#o#o...", "oo.o#o..", "o...oo..",
};
static_assert(std::size(arrow) == PointerArrowRows);

}  // namespace

void MovePointer(PointerMotion& pointer, double dx, double dy, int pictureWidth,
                 int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return;
    // 0 is the driver's slowest speed, as 1 is, not a stopped pointer: a
    // mistyped answer reads as 0 and must still leave the game playable.
    double perPixelX = 320.0 / pictureWidth * std::max<uint16_t>(pointer.sensitivityX, 1) / 25.0;
    double perPixelY = 200.0 / pictureHeight * std::max<uint16_t>(pointer.sensitivityY, 1) / 25.0;
    pointer.x = std::clamp(pointer.x + dx * perPixelX, 0.0, MaxX);
    pointer.y = std::clamp(pointer.y + dy * perPixelY, 0.0, MaxY);
}

void MoveShownPointer(PointerMotion& pointer, double dx, double dy, int pictureWidth,
                      int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return;
    pointer.x = std::clamp(pointer.x + dx * (MaxX + 1) / pictureWidth, 0.0, MaxX);
    pointer.y = std::clamp(pointer.y + dy * (MaxY + 1) / pictureHeight, 0.0, MaxY);
}

void PlacePointer(PointerMotion& pointer, double across, double down, bool shown) {
    // NaN (a picture of no size) compares false both ways and stays out.
    if (!(across == across) || !(down == down)) return;
    double columns = shown ? MaxX + 1 : 320;
    pointer.x = std::clamp(std::floor(across * columns), 0.0, shown ? MaxX : 319.0);
    pointer.y = std::clamp(std::floor(down * (MaxY + 1)), 0.0, MaxY);
}

void SetPointer(PointerMotion& pointer, uint16_t x, uint16_t y) {
    pointer.x = std::min<double>(x, MaxX);
    pointer.y = std::min<double>(y, MaxY);
}

// Three host pixels of a third of a unit each make one whole unit, not 0.999...
constexpr double Rounding = 1e-9;
uint16_t PointerX(const PointerMotion& pointer) {
    return static_cast<uint16_t>(pointer.x + Rounding);
}
uint16_t PointerY(const PointerMotion& pointer) {
    return static_cast<uint16_t>(pointer.y + Rounding);
}

void DrawPointerArrow(uint32_t* pixels, int pitch, int column, int row) {
    for (int r = 0; r < static_cast<int>(std::size(arrow)); ++r) {
        int y = row + r;
        if (y < 0 || y >= 200) continue;
        for (int c = 0; arrow[r][c] != '\0'; ++c) {
            int x = column + c;
            if (x < 0 || x >= 320 || arrow[r][c] == '.') continue;
            pixels[y * pitch + x] = arrow[r][c] == '#' ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
}
