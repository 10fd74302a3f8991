// The pictures of the player's manual: the capsules, the brick kinds, the
// status line and the editor's bar, cut from the generated sprite sheet and
// labelled in the game's 5x5 font.
#include <string>

#include "levels/codes.h"
#include "tools/art.h"

namespace {

constexpr uint8_t LabelColour = 38;  // the game's text colour
constexpr uint8_t LeaderColour = 2;  // a mid grey of the sheet

// A sheet rectangle copied `scale` times larger, colour 0 left out as the game does.
void CopySprite(const Picture& sheet, int sx, int sy, int w, int h, Picture& out, int dx, int dy,
                int scale = 1) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const uint8_t v = sheet.At(sx + x, sy + y))
                FillRect(out, dx + scale * x, dy + scale * y, scale, scale, v);
}

void CopyBrick(const Picture& sheet, int kind, Picture& out, int dx, int dy) {
    CopySprite(sheet, (kind - 1) % 16 * 20, (kind - 1) / 16 * 10, 20, 10, out, dx, dy);
}

// A label under an item, joined to it by a short vertical line.
void Label(Picture& out, int itemX, int itemBottom, int labelY, const std::string& text) {
    DrawLine(out, itemX, itemBottom + 1, itemX, labelY - 2, LeaderColour);
    DrawText5(out, itemX, labelY, text, LabelColour);
}

Picture StartFrom(const Picture& sheet) {
    Picture out;
    std::copy(sheet.palette, sheet.palette + 768, out.palette);
    return out;
}

}  // namespace

void MakeCapsuleChart(const Picture& sheet, Picture& out) {
    out = StartFrom(sheet);
    // The twelve capsules in the order of their kinds, three times their size.
    struct Entry {
        int x, y, w, h;
        const char* label;
    };
    const Entry entries[12] = {
        {21, 160, 13, 6, "LIFE"},       {21, 165, 13, 6, "TWO LIVES"},
        {34, 160, 11, 5, "WIDER"},      {34, 165, 11, 5, "NARROWER"},
        {45, 160, 5, 5, "EXTRA BALL"},  {45, 164, 5, 5, "LOSE A BALL"},
        {50, 160, 9, 6, "CANNON"},      {50, 165, 9, 6, "FLYING PADDLE"},
        {59, 160, 13, 6, "0 POINTS"},   {59, 165, 13, 6, "100 POINTS"},
        {71, 160, 13, 6, "200 POINTS"}, {71, 165, 13, 6, "300 POINTS"},
    };
    for (int i = 0; i < 12; ++i) {
        const Entry& e = entries[i];
        const int column = i % 2, row = i / 2;
        const int x = 8 + 160 * column, y = 8 + 32 * row;
        // Centred in a 39 x 18 box, the size of the largest capsule.
        CopySprite(sheet, e.x, e.y, e.w, e.h, out, x + (39 - 3 * e.w) / 2, y + (18 - 3 * e.h) / 2,
                   3);
        DrawText5(out, x + 48, y + 7, e.label, LabelColour);
    }
}

void MakeBrickChart(const Picture& sheet, Picture& out) {
    out = StartFrom(sheet);
    struct Row {
        int first, last;
        const char* label;
    };
    const Row rows[] = {
        {1, 3, "PLAIN (1 2 3)"},      {4, 4, "SOLID (4)"},           {5, 8, "MULTI HIT (5 6 7 8)"},
        {9, 9, "FASTER (9)"},         {10, 10, "SLOWER (10)"},       {11, 11, "EXPLOSIVE (11)"},
        {12, 21, "BONUS (12 TO 21)"}, {22, 29, "WALLS (22 TO 255)"},
    };
    int y = 6;
    for (const Row& row : rows) {
        for (int kind = row.first; kind <= row.last; ++kind)
            CopyBrick(sheet, kind, out, 6 + 21 * (kind - row.first), y);
        DrawText5(out, 6 + 21 * (row.last - row.first + 1) + 4, y + 3, row.label, LabelColour);
        y += 16;
    }
}

void MakeStatusLineChart(const Picture& sheet, Picture& out) {
    out = StartFrom(sheet);
    // The line as the game draws it at y 2 (the font's cells start one pixel
    // in), for a player named ZOE on level 7 with the third ball in play.
    const std::string code = MakeLevelCode(7);
    struct Item {
        int x;
        std::string text, label;
        int labelRow;
    };
    const Item items[] = {
        {0, "ZOE : 1250.", "NAME : SCORE", 4},
        {100, "V : 02.", "V: BALLS IN RESERVE", 3},
        {150, "L : 7.", "L: LEVEL", 2},
        {200, "P : " + code + ".", "P: LEVEL CODE", 1},
        {260, "T : 00287.", "T: SECONDS LEFT", 0},
    };
    FillRect(out, 0, 0, PictureWidth, 10, 0);
    for (const Item& item : items) {
        DrawText5(out, item.x + 1, 3, item.text, LabelColour);
        // The labels step down from the right, so that no leader line
        // crosses the label of an item further right.
        int labelX = item.x + 1;
        const std::string& label = item.label;
        if (labelX + TextWidth5(label) > PictureWidth - 2)
            labelX = PictureWidth - 2 - TextWidth5(label);
        const int labelY = 18 + 10 * item.labelRow;
        DrawLine(out, item.x + 3, 10, item.x + 3, labelY - 2, LeaderColour);
        DrawText5(out, labelX, labelY, label, LabelColour);
    }
}

void MakeEditorBarChart(const Picture& sheet, Picture& out) {
    out = StartFrom(sheet);
    // The bar as the editor draws it when it starts: back (the picture of
    // kind 10), the selected kind's number, the eraser and kinds 1 to 11,
    // forward (the picture of kind 9).
    CopyBrick(sheet, 10, out, 0, 0);
    DrawText5(out, 22, 3, "000", 40);
    for (int i = 1; i < 12; ++i) CopyBrick(sheet, i, out, 40 + 20 * i, 0);
    CopyBrick(sheet, 9, out, 300, 0);
    FillRect(out, 40, 0, 20, 10, 0);  // the eraser: a blank slot
    DrawLine(out, 40, 0, 59, 0, LeaderColour);
    DrawLine(out, 40, 9, 59, 9, LeaderColour);
    // Lower rows to the left, so that no leader line crosses a label.
    Label(out, 50, 9, 18, "ERASER");
    Label(out, 24, 9, 28, "SELECTED KIND");
    Label(out, 2, 9, 38, "BACK");
    Label(out, 150, 9, 18, "BRICKS 1 TO 11");
    DrawLine(out, 310, 10, 310, 16, LeaderColour);
    DrawText5(out, 320 - 2 - TextWidth5("FORWARD"), 18, "FORWARD", LabelColour);
}
