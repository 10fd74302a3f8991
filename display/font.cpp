// The 5x5 font that draws every text of both programs, and typed-line entry.
#include "display/font.h"

#include <algorithm>

#include "display/pages.h"
#include "platform/platform.h"

// Each glyph is five rows of five cells, top row first.
// clang-format off
const uint8_t fontGlyphs[45 * 25] = {
    // 0: blank
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    // 1: A
    1, 1, 1, 1, 1,
    1, 0, 0, 0, 1,
    1, 1, 1, 1, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    // 2: B
    1, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    1, 1, 1, 1, 1,
    1, 0, 0, 0, 1,
    1, 1, 1, 1, 0,
    // 3: C
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 0,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    // 4: D
    1, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 1, 1, 1, 0,
    // 5: E
    1, 1, 1, 1, 1,
    1, 0, 0, 0, 0,
    1, 1, 1, 0, 0,
    1, 0, 0, 0, 0,
    1, 1, 1, 1, 1,
    // 6: F
    1, 1, 1, 1, 1,
    1, 0, 0, 0, 0,
    1, 1, 1, 0, 0,
    1, 0, 0, 0, 0,
    1, 0, 0, 0, 0,
    // 7: G
    0, 1, 1, 1, 1,
    1, 0, 0, 0, 0,
    1, 0, 0, 1, 1,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    // 8: H
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 1, 1, 1, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    // 9: I
    0, 1, 1, 1, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 1, 1, 1, 0,
    // 10: J
    1, 1, 1, 1, 1,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    1, 1, 1, 0, 0,
    // 11: K
    1, 0, 0, 1, 1,
    1, 0, 1, 0, 0,
    1, 1, 0, 0, 0,
    1, 0, 1, 0, 0,
    1, 0, 0, 1, 1,
    // 12: L
    1, 0, 0, 0, 0,
    1, 0, 0, 0, 0,
    1, 0, 0, 0, 0,
    1, 0, 0, 0, 0,
    1, 1, 1, 1, 1,
    // 13: M
    1, 0, 0, 0, 1,
    1, 1, 0, 1, 1,
    1, 0, 1, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    // 14: N
    1, 0, 0, 0, 1,
    1, 1, 0, 0, 1,
    1, 0, 1, 0, 1,
    1, 0, 0, 1, 1,
    1, 0, 0, 0, 1,
    // 15: O
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    // 16: P
    1, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    1, 1, 1, 1, 0,
    1, 0, 0, 0, 0,
    1, 0, 0, 0, 0,
    // 17: Q
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    0, 0, 0, 0, 1,
    // 18: R
    1, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    1, 1, 1, 1, 0,
    1, 0, 0, 1, 0,
    1, 0, 0, 0, 1,
    // 19: S
    0, 1, 1, 1, 1,
    1, 0, 0, 0, 0,
    0, 1, 1, 1, 0,
    0, 0, 0, 0, 1,
    1, 1, 1, 1, 0,
    // 20: T
    1, 1, 1, 1, 1,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    // 21: U
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    // 22: V
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    0, 1, 0, 1, 0,
    0, 0, 1, 0, 0,
    // 23: W
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    1, 0, 1, 0, 1,
    0, 1, 0, 1, 0,
    // 24: X
    1, 0, 0, 0, 1,
    0, 1, 0, 1, 0,
    0, 0, 1, 0, 0,
    0, 1, 0, 1, 0,
    1, 0, 0, 0, 1,
    // 25: Y
    1, 0, 0, 0, 1,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    // 26: Z
    1, 1, 1, 1, 1,
    0, 0, 0, 1, 0,
    0, 0, 1, 0, 0,
    0, 1, 0, 0, 0,
    1, 1, 1, 1, 1,
    // 27: 0
    0, 1, 1, 1, 0,
    1, 1, 0, 0, 1,
    1, 0, 1, 0, 1,
    1, 0, 0, 1, 1,
    0, 1, 1, 1, 0,
    // 28: 1
    0, 0, 1, 0, 0,
    0, 1, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 1, 1, 1, 0,
    // 29: 2
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    0, 0, 1, 1, 0,
    0, 1, 0, 0, 0,
    1, 1, 1, 1, 1,
    // 30: 3
    1, 1, 1, 1, 1,
    0, 0, 0, 1, 0,
    0, 0, 1, 1, 0,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    // 31: 4
    0, 0, 0, 1, 0,
    0, 0, 1, 1, 0,
    0, 1, 0, 1, 0,
    1, 1, 1, 1, 1,
    0, 0, 0, 1, 0,
    // 32: 5
    1, 1, 1, 1, 1,
    1, 0, 0, 0, 0,
    1, 1, 1, 1, 0,
    0, 0, 0, 0, 1,
    1, 1, 1, 1, 0,
    // 33: 6
    0, 1, 1, 1, 1,
    1, 0, 0, 0, 0,
    1, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    // 34: 7
    1, 1, 1, 1, 1,
    0, 0, 0, 1, 0,
    0, 1, 1, 1, 0,
    0, 1, 0, 0, 0,
    1, 0, 0, 0, 0,
    // 35: 8
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 0,
    // 36: 9
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    0, 1, 1, 1, 1,
    0, 0, 0, 0, 1,
    1, 1, 1, 1, 0,
    // 37: .
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 1, 0, 0, 0,
    // 38: ,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 1, 0, 0,
    0, 1, 0, 0, 0,
    // 39: !
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 1, 0, 0,
    // 40: ?
    0, 1, 1, 1, 0,
    1, 0, 0, 0, 1,
    0, 0, 1, 1, 0,
    0, 0, 0, 0, 0,
    0, 0, 1, 0, 0,
    // 41: :
    0, 0, 0, 0, 0,
    0, 0, 1, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 1, 0, 0,
    // 42: /
    0, 0, 0, 0, 1,
    0, 0, 0, 1, 0,
    0, 0, 1, 0, 0,
    0, 1, 0, 0, 0,
    1, 0, 0, 0, 0,
    // 43: (
    0, 0, 1, 0, 0,
    0, 1, 0, 0, 0,
    0, 1, 0, 0, 0,
    0, 1, 0, 0, 0,
    0, 0, 1, 0, 0,
    // 44: )
    0, 0, 1, 0, 0,
    0, 0, 0, 1, 0,
    0, 0, 0, 1, 0,
    0, 0, 0, 1, 0,
    0, 0, 1, 0, 0,
};
// clang-format on

namespace {

// The inverse of glyphOrder: indexed by character code, it gives the glyph number without a
// search. Codes the order does not list keep the 0 they start with, which is the blank glyph, so a
// space and small letters draw as empty cells.
struct GlyphTable {
    uint8_t number[256] = {};
    constexpr GlyphTable() {
        // Stops at 44 because the array's last element is the string's terminator, which must stay
        // blank. 'A' at index 0 gets glyph 1 and '0' at index 26 gets glyph 27, matching the order
        // of the cells in fontGlyphs.
        for (int i = 0; i < 44; ++i) number[static_cast<uint8_t>(glyphOrder[i])] = i + 1;
    }
};
constexpr GlyphTable glyphTable;

// One 5x5 cell at (left, top); every pixel of it is written, set cells in
// the colour and the others in colour 0. Pixels off the page are left out.
void DrawCell(uint8_t* page, int32_t left, int32_t top, uint8_t glyph, uint8_t colour) {
    // Glyphs lie 25 cells apart, so B, glyph 2, starts at cell 50. The number is not checked here:
    // it must be 0 to 44, which GlyphNumber guarantees.
    const uint8_t* cells = fontGlyphs + 25 * glyph;
    // A cell wholly on the page needs just this one test. With left at 315 it ends on column 319
    // and passes; at 316 it takes the slower loop below.
    if (left >= 0 && left + 5 <= PageWidth && top >= 0 && top + 5 <= PageHeight) {
        uint8_t* row = page + left + PageWidth * top;
        for (int r = 0; r < 5; ++r, row += PageWidth, cells += 5)
            for (int c = 0; c < 5; ++c) row[c] = cells[c] ? colour : 0;
        return;
    }
    // For a cell partly or wholly off the page each pixel is tested by itself. Testing only the
    // final offset would not do: column 320 of one row is column 0 of the next.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            const int32_t x = left + c, y = top + r;
            if (x >= 0 && x < PageWidth && y >= 0 && y < PageHeight)
                page[x + PageWidth * y] = cells[5 * r + c] ? colour : 0;
        }
}

}  // namespace

// The cast matters where char is signed: a code from 128 up would otherwise be a negative index.
uint8_t GlyphNumber(char c) {
    return glyphTable.number[static_cast<uint8_t>(c)];
}

// Characters advance by 6 columns but paint only 5, so the column between two cells keeps what the
// page held before. With x = 10, the third character paints columns 23 to 27.
void DrawText(int16_t page, int16_t x, int16_t y, std::string_view text, uint8_t colour) {
    uint8_t* memory = PageMemory(page);
    // A page number that names no page, or a page not obtained yet, draws nothing.
    if (!memory) return;
    // Positions in 32 bits: a long text far right must not wrap back onto the page.
    for (size_t i = 0; i < text.size(); ++i)
        DrawCell(memory, int32_t{x} + 6 * static_cast<int32_t>(i) + 1, int32_t{y} + 1,
                 GlyphNumber(text[i]), colour);
}

// Plain characters give 1 to 255 and extended keys 1000 to 1255, so the two ranges cannot be
// confused. A 0 followed by 72 becomes 1072.
uint16_t ReadKeyCode() {
    const uint8_t character = GetKey();
    if (character != 0) return character;
    // The second half of an extended key must be taken here, or the next call would return the
    // scan code as a typed character.
    return static_cast<uint16_t>(1000 + GetKey());
}

// The whole line is redrawn after every key, and the loop is left only by Enter. The prompt is
// drawn once, so the echo must start right behind it, 6 columns for each of its characters.
std::string ReadLine(int16_t page, int16_t x, int16_t y, std::string_view prompt, uint8_t colour) {
    DrawText(page, x, y, prompt, colour);
    const int32_t echoX = int32_t{x} + 6 * static_cast<int32_t>(prompt.size());
    // DrawText takes 16-bit positions. A column above 32767 would wrap to a negative one and could
    // bring later characters back onto the page; held at 32767 it is simply off the page.
    auto at = [](int32_t column) { return static_cast<int16_t>(std::min<int32_t>(column, 32767)); };
    std::string line;
    for (;;) {
        const uint16_t key = ReadKeyCode();
        // Backspace on an empty line changes nothing. Extended keys, from 1000 up, and control
        // codes other than 8 and 13 match neither branch, so they leave the line as it is.
        if (key == 8) {
            if (!line.empty()) line.pop_back();
        } else if (key >= 32 && key <= 255) {
            // A full line takes no more characters; the key is still echoed.
            if (line.size() < MaxLineLength) line.push_back(UpCase(static_cast<char>(key)));
        }
        // The line, then one blank cell that erases a character just removed.
        DrawText(page, at(echoX), y, line, colour);
        // The blank glyph writes its 25 pixels in colour 0, which is what erases. After a
        // backspace turns AB into A, it lands at echoX + 6, where the B stood.
        DrawText(page, at(echoX + 6 * static_cast<int32_t>(line.size())), y, " ", colour);
        // Tested after the drawing, so the page shows the finished line on return. Code 13 is
        // below 32 and therefore never becomes part of the text.
        if (key == 13) return line;
    }
}
