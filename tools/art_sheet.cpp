// The sprite sheet "briks.pcx": 255 brick pictures, the three balls, the
// twelve capsules, the three paddles and the pause panel, in colours 0 to 39.
#include <cmath>
#include <string>

#include "tools/art.h"

namespace {

// Colours of the sheet. Each ramp runs from dark to light over four entries.
enum : uint8_t {
    Grey = 1,
    Red = 5,
    Gold = 9,
    Green = 13,
    Blue = 17,
    Purple = 21,
    Teal = 25,
    Brown = 29,   // three shades, with Ink as its darkest
    Orange = 32,  // three shades
    Ink = 35,
    White = 36,
    Pink = 37,
    Text = 38,
    Wine = 39,
};

void SetSheetPalette(Picture& sheet) {
    const Rgb ramps[][4] = {
        {{56, 60, 70}, {104, 110, 122}, {160, 168, 180}, {214, 220, 230}},
        {{96, 14, 20}, {168, 30, 34}, {228, 66, 58}, {255, 150, 128}},
        {{104, 66, 8}, {176, 120, 18}, {238, 184, 40}, {255, 238, 146}},
        {{14, 70, 30}, {28, 132, 52}, {70, 198, 82}, {172, 246, 152}},
        {{18, 34, 104}, {34, 74, 186}, {72, 134, 244}, {164, 204, 255}},
        {{62, 20, 92}, {112, 40, 164}, {172, 84, 224}, {226, 164, 255}},
        {{10, 70, 80}, {20, 132, 142}, {52, 192, 202}, {164, 242, 242}},
    };
    for (int r = 0; r < 7; ++r)
        for (int i = 0; i < 4; ++i)
            sheet.SetColour(1 + 4 * r + i, ramps[r][i].red, ramps[r][i].green, ramps[r][i].blue);
    sheet.SetColour(Brown, 78, 54, 38);
    sheet.SetColour(Brown + 1, 128, 92, 64);
    sheet.SetColour(Brown + 2, 176, 136, 100);
    sheet.SetColour(Orange, 156, 62, 10);
    sheet.SetColour(Orange + 1, 234, 114, 22);
    sheet.SetColour(Orange + 2, 255, 178, 64);
    sheet.SetColour(Ink, 18, 16, 28);
    sheet.SetColour(White, 255, 255, 255);
    sheet.SetColour(Pink, 255, 112, 172);
    sheet.SetColour(Text, 255, 248, 200);
    sheet.SetColour(Wine, 150, 28, 92);
    // The editor draws its selected kind's number in colour 40 of this palette.
    sheet.SetColour(40, 96, 232, 255);
    // The rest only the editor loads: a quiet grey ramp.
    SetRamp(sheet, 41, 215, {24, 24, 32}, {200, 200, 210});
}

// The four shades of a ramp; the two three-shade ramps borrow Ink as their darkest.
struct Shades {
    uint8_t s[4];
};

Shades RampShades(uint8_t ramp) {
    if (ramp == Brown) return {{Ink, Brown, Brown + 1, Brown + 2}};
    if (ramp == Orange) return {{Red, Orange, Orange + 1, Orange + 2}};
    return {{ramp, static_cast<uint8_t>(ramp + 1), static_cast<uint8_t>(ramp + 2),
             static_cast<uint8_t>(ramp + 3)}};
}

// A brick cell's picture: 19x9 with a bevel, its last column and row left
// transparent so that neighbouring bricks show a thin seam of background.
void Bevel(Picture& sheet, int x, int y, uint8_t ramp, int faceShade = 2) {
    const Shades sh = RampShades(ramp);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 19; ++i) {
            uint8_t c = sh.s[faceShade];
            if (j == 0 || i == 0) c = sh.s[3];
            if (j == 8 || i == 18) c = sh.s[0];
            sheet.At(x + i, y + j) = c;
        }
    // A glint on the upper face.
    for (int i = 2; i < 7; ++i) sheet.At(x + i, y + 1) = sh.s[3];
}

int KindX(int kind) {
    return ((kind - 1) % 16) * 20;
}
int KindY(int kind) {
    return ((kind - 1) / 16) * 10;
}

void Plain(Picture& sheet, int kind, uint8_t ramp) {
    Bevel(sheet, KindX(kind), KindY(kind), ramp);
}

void Solid(Picture& sheet) {
    const int x = KindX(4), y = KindY(4);
    Bevel(sheet, x, y, Grey, 1);
    // A brushed diagonal sheen and four rivets: metal that no ball breaks.
    for (int i = 0; i < 19; ++i)
        for (int j = 1; j < 8; ++j)
            if ((i + j) % 7 == 0 && i > 0 && i < 18) sheet.At(x + i, y + j) = Grey + 2;
    const int rivets[4][2] = {{2, 2}, {15, 2}, {2, 5}, {15, 5}};
    for (auto& r : rivets) {
        sheet.At(x + r[0], y + r[1]) = Grey + 3;
        sheet.At(x + r[0] + 1, y + r[1]) = Grey + 2;
        sheet.At(x + r[0], y + r[1] + 1) = Grey + 2;
        sheet.At(x + r[0] + 1, y + r[1] + 1) = Ink;
    }
}

void MultiHit(Picture& sheet, int kind) {
    const int x = KindX(kind), y = KindY(kind);
    Bevel(sheet, x, y, Purple);
    // The crack grows with every hit taken: stage 5 is whole.
    const int crack[][2] = {{9, 0},  {9, 1},  {8, 2},  {9, 3}, {10, 4}, {10, 5}, {9, 6},
                            {11, 3}, {12, 3}, {13, 2}, {7, 4}, {6, 5},  {5, 5},  {11, 6},
                            {12, 7}, {4, 6},  {8, 7},  {8, 8}, {14, 2}, {15, 1}, {3, 7}};
    const int shown[] = {0, 6, 13, 21};
    for (int i = 0; i < shown[kind - 5]; ++i) sheet.At(x + crack[i][0], y + crack[i][1]) = Ink;
    // Pips in the corner: the hits still needed.
    for (int p = 0; p < 9 - kind; ++p) sheet.At(x + 15 - 2 * p + 1, y + 6) = Purple + 3;
}

void Speed(Picture& sheet, int kind) {
    const int x = KindX(kind), y = KindY(kind);
    const bool faster = kind == 9;
    Bevel(sheet, x, y, faster ? Orange : Teal, faster ? 1 : 1);
    // Chevrons pointing the way the ball's speed goes: >> faster, << slower.
    for (int chevron = 0; chevron < 2; ++chevron) {
        const int tip = faster ? 8 + 5 * chevron : 10 - 5 * chevron;
        for (int j = 0; j < 7; ++j) {
            const int offset = 3 - std::abs(j - 3);
            const int px = faster ? tip - 3 + offset : tip + 3 - offset;
            sheet.At(x + px, y + 1 + j) = White;
            sheet.At(x + px + (faster ? -1 : 1), y + 1 + j) = faster ? Orange + 2 : Teal + 3;
        }
    }
}

void Explosive(Picture& sheet) {
    const int x = KindX(11), y = KindY(11);
    Bevel(sheet, x, y, Red, 1);
    // Hazard stripes at both ends, a bomb with a lit fuse in the middle.
    for (int j = 1; j < 8; ++j)
        for (int i = 1; i < 18; ++i)
            if (i < 5 || i > 13) sheet.At(x + i, y + j) = ((i + j) / 2) % 2 ? Gold + 2 : Ink;
    FillCircle(sheet, x + 9.5, y + 5.0, 3.2, Ink);
    sheet.At(x + 8, y + 3) = Grey + 2;
    sheet.At(x + 8, y + 4) = Grey + 1;
    sheet.At(x + 11, y + 2) = Brown + 2;
    sheet.At(x + 12, y + 1) = Gold + 3;
    sheet.At(x + 13, y + 1) = White;
    sheet.At(x + 12, y + 0) = Gold + 2;
}

// A gem set in gold: a cut stone of the ramp's colour with a sparkle.
void Gem(Picture& sheet, int kind, uint8_t ramp) {
    const int x = KindX(kind), y = KindY(kind);
    Bevel(sheet, x, y, Gold, 1);
    FillRect(sheet, x + 3, y + 1, 13, 7, Ink);
    const Shades sh = RampShades(ramp);
    // Rows of the cut stone: a table on top, the crown, then the pavilion to a point.
    const int half[] = {3, 5, 5, 4, 3, 2, 1};
    for (int j = 0; j < 7; ++j)
        for (int i = -half[j]; i < half[j]; ++i) {
            uint8_t c = j == 0  ? sh.s[3]
                        : j < 3 ? (i < 0 ? sh.s[3] : sh.s[2])
                                : (i < 0 ? sh.s[1] : sh.s[0]);
            if (j == 1 && (i == -half[j] || i == half[j] - 1)) c = sh.s[1];
            sheet.At(x + 9 + i + 1, y + 1 + j) = c;
        }
    sheet.At(x + 8, y + 2) = White;
    sheet.At(x + 15, y + 1) = White;  // the sparkle
    sheet.At(x + 14, y + 2) = Gold + 3;
}

void GoldIngots(Picture& sheet) {
    const int x = KindX(19), y = KindY(19);
    Bevel(sheet, x, y, Gold, 1);
    FillRect(sheet, x + 2, y + 1, 15, 7, Ink);
    for (int bar = 0; bar < 3; ++bar) {
        const int bx = x + 3 + (bar == 2 ? 4 : bar * 7), by = y + (bar == 2 ? 2 : 5);
        FillRect(sheet, bx + 1, by, 4, 1, Gold + 3);
        FillRect(sheet, bx, by + 1, 6, 1, Gold + 2);
        FillRect(sheet, bx, by + 2, 6, 1, Gold + 1);
    }
    sheet.At(x + 12, y + 2) = White;
}

void Coins(Picture& sheet) {
    const int x = KindX(20), y = KindY(20);
    Bevel(sheet, x, y, Gold, 1);
    FillRect(sheet, x + 2, y + 1, 15, 7, Ink);
    const int centres[3][2] = {{6, 5}, {13, 5}, {9, 3}};
    for (auto& c : centres) {
        FillCircle(sheet, x + c[0] + 0.5, y + c[1] + 0.5, 2.6, Gold + 1);
        FillCircle(sheet, x + c[0] + 0.2, y + c[1] + 0.2, 1.8, Gold + 2);
        sheet.At(x + c[0], y + c[1]) = Gold + 3;
    }
    sheet.At(x + 8, y + 2) = White;
}

void Star(Picture& sheet) {
    const int x = KindX(21), y = KindY(21);
    Bevel(sheet, x, y, Gold, 1);
    FillRect(sheet, x + 3, y + 1, 13, 7, Wine);
    const char* star[7] = {"....#....", "...###...", "#########", ".#######.",
                           "..#####..", ".###.###.", ".##...##."};
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 9; ++i)
            if (star[j][i] == '#') sheet.At(x + 5 + i, y + 1 + j) = j < 3 ? Gold + 3 : Gold + 2;
    sheet.At(x + 9, y + 2) = White;
}

// Walls 22 to 255: patterns in muted ramps; they never break, and look it.
int WallShade(int pattern, int i, int j, Rng& rng) {
    switch (pattern) {
        case 0:  // masonry: small bricks with mortar
            if (j == 4 || j == 8) return 0;
            return ((i + (j < 4 ? 0 : 5)) % 10 == 0) ? 0 : (j == 0 || j == 5) ? 3 : 2;
        case 1:  // rough stone
            return 1 + rng.Below(3) / 2 + (rng.Below(6) == 0 ? 1 : 0);
        case 2:  // diagonal stripes
            return ((i + j) / 3) % 2 ? 1 : 2;
        case 3:  // checker
            return ((i / 5) + (j / 3)) % 2 ? 1 : 2;
        case 4:  // planks
            return i % 5 == 4 ? 0 : (j + i / 5) % 4 == 0 ? 3 : 2;
        case 5:  // plate with bolts
            return ((i == 3 || i == 15) && (j == 2 || j == 6)) ? 3 : (i + j) % 9 == 0 ? 2 : 1;
        case 6:  // grid
            return (i % 4 == 0 || j % 4 == 0) ? 3 : 1;
        case 7: {  // diamonds
            const int d = std::abs((i % 10) - 5) + std::abs((j % 10) - 4);
            return d < 3 ? 3 : d < 5 ? 2 : 1;
        }
        case 8: {  // rivet dots
            const int dx = i % 5 - 2, dy = j % 4 - 1;
            return dx * dx + dy * dy <= 1 ? 3 : 1;
        }
        case 9:  // waves
            return ((j + (i % 8 < 4 ? i % 4 : 3 - i % 4)) % 4) < 2 ? 2 : 1;
        case 10:  // circuit
            return (j == 4 && i % 12 < 9) || (i % 12 == 8 && j < 5) || (i % 7 == 2 && j > 4) ? 3
                                                                                             : 1;
        default:  // scales
            return ((i + (j / 3 % 2) * 2) % 4 == 0 || j % 3 == 2) ? 0 : 2;
    }
}

void Wall(Picture& sheet, int kind) {
    const int x = KindX(kind), y = KindY(kind);
    const int n = kind - 22;
    const int pattern = n % 12;
    const uint8_t ramps[] = {Grey, Brown, Teal, Purple, Blue, Green, Gold, Red, Orange};
    const uint8_t ramp = ramps[(n + n / 12) % 9];
    const Shades sh = RampShades(ramp);
    Rng rng(1000u + static_cast<uint32_t>(kind));
    // The later kinds darken their face a little, so the palette bar shows variety.
    const int darken = (n / 108) % 2;
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 19; ++i) {
            int s = WallShade(pattern, i, j, rng) - darken;
            if (j == 0 || i == 0) s = 3;
            if (j == 8 || i == 18) s = 0;
            const uint8_t edge = Ink;
            sheet.At(x + i, y + j) =
                s <= 0 ? (j == 8 || i == 18 ? edge : sh.s[0]) : sh.s[s > 3 ? 3 : s];
        }
}

// A round shaded ball of the given size; colour 0 outside the disc.
void Ball(Picture& sheet, int x, int y, int size, const uint8_t shades[5]) {
    const double r = size / 2.0;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const double dx = i + 0.5 - r, dy = j + 0.5 - r;
            if (dx * dx + dy * dy > r * r + 0.3) continue;
            const double hx = dx + r * 0.35, hy = dy + r * 0.35;
            const double d = std::sqrt(hx * hx + hy * hy) / (r * 1.35);
            const int s = d < 0.2 ? 4 : d < 0.45 ? 3 : d < 0.7 ? 2 : d < 0.9 ? 1 : 0;
            sheet.At(x + i, y + j) = shades[s];
        }
}

// A capsule's pill: `height` rows of shading, rounded corners, a symbol on top.
void Pill(Picture& sheet, int x, int y, int width, int height, uint8_t ramp, bool rounded = true) {
    const Shades sh = RampShades(ramp);
    const int rowShade[] = {3, 2, 2, 1, 0};
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            if (rounded && (i == 0 || i == width - 1) && (j == 0 || j == height - 1)) continue;
            sheet.At(x + i, y + j) = sh.s[rowShade[j * 5 / height]];
        }
}

void Pattern(Picture& sheet, int x, int y, std::initializer_list<const char*> rows,
             uint8_t colour) {
    int j = 0;
    for (const char* row : rows) {
        for (int i = 0; row[i]; ++i)
            if (row[i] == '#') sheet.At(x + i, y + j) = colour;
        ++j;
    }
}

void Capsules(Picture& sheet) {
    // Rectangles that share a row or a column with a neighbour keep that line
    // transparent, so each capsule draws cleanly whichever is copied.
    // Life 13x6 at (21,160): body rows 160-164. Two lives 13x6 at (21,165): rows 166-170.
    Pill(sheet, 21, 160, 13, 5, Red);
    Pattern(sheet, 25, 160, {".#.#.", "#####", ".###.", "..#.."}, White);
    Pill(sheet, 21, 166, 13, 5, Red);
    Pattern(sheet, 22, 166, {".#.#..#.#.", "##########", ".###..###.", "..#....#.."}, White);
    sheet.At(27, 167) = Red + 2;  // a gap between the two hearts
    // Wider 11x5 at (34,160), narrower 11x5 at (34,165).
    Pill(sheet, 34, 160, 11, 5, Green);
    Pattern(sheet, 35, 161, {".#.....#.", "#########", ".#.....#."}, White);
    Pill(sheet, 34, 165, 11, 5, Orange);
    Pattern(sheet, 35, 166, {"..#...#..", "####.####", "..#...#.."}, White);
    // Extra ball 5x5 at (45,160): a green pill on rows 160-163. Lose ball 5x5
    // at (45,164): its top row 164 is the extra ball's bottom row too, so it is
    // dark, the green pill's shadow there, and the lose ball fills its whole
    // box, as large as the small ball: a red ring round a white cross on black,
    // unlike every capsule that helps.
    Pill(sheet, 45, 160, 5, 4, Green);
    Pattern(sheet, 46, 160, {".#.", "###", ".#."}, White);
    Pattern(sheet, 45, 164, {".###."}, Ink);
    Pattern(sheet, 45, 165, {"#...#", "#...#", "#...#", ".###."}, Red + 2);
    Pattern(sheet, 46, 165, {"###", "###", "###"}, Ink);
    Pattern(sheet, 46, 165, {"#.#", ".#.", "#.#"}, White);
    // Cannon 9x6 at (50,160): rows 160-164. Flying 9x6 at (50,165): rows 166-170.
    Pill(sheet, 50, 160, 9, 5, Grey);
    DrawText3(sheet, 53, 160, "C", Red + 1);
    Pill(sheet, 50, 166, 9, 5, Blue);
    DrawText3(sheet, 53, 166, "F", White);
    // Points 13x6 at (59,160) and (59,165): columns 59-70; at (71,160) and
    // (71,165): columns 72-83. Rows as for the lives. Each shows its value in
    // dark figures on a flat light body, one metal a value, so that none
    // reads as another: dull brass for nothing, bronze, silver and gold.
    const struct {
        int x, y;
        const char* text;
        uint8_t body;
    } points[] = {{59, 160, "0", Brown + 2},
                  {59, 166, "100", Orange + 2},
                  {72, 160, "200", Grey + 3},
                  {72, 166, "300", Gold + 3}};
    for (auto& p : points) {
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 12; ++i)
                if (!((i == 0 || i == 11) && (j == 0 || j == 4)))
                    sheet.At(p.x + i, p.y + j) = p.body;
        const int textWidth = 4 * static_cast<int>(std::string(p.text).size()) - 1;
        DrawText3(sheet, p.x + (12 - textWidth + 1) / 2, p.y, p.text, Ink);
    }
}

void Paddles(Picture& sheet) {
    // The normal bar: the same five stripes all along, so it looks right cut at any width.
    const uint8_t stripes[5] = {Grey + 3, Teal + 3, Teal + 2, Teal + 1, Grey};
    for (int j = 0; j < 5; ++j)
        for (int i = 1; i < 319; ++i) sheet.At(i, 171 + j) = stripes[j];
    for (int j = 1; j < 4; ++j) {
        sheet.At(0, 171 + j) = Red + 2;
        sheet.At(319, 171 + j) = Red + 1;
    }
    // The cannon paddle, 30x8 at (0,176): the bar below, two guns whose muzzles
    // are the columns the shots leave from (5 and 24).
    for (int j = 0; j < 5; ++j)
        for (int i = 1; i < 29; ++i) sheet.At(i, 179 + j) = stripes[j];
    for (int j = 1; j < 4; ++j) {
        sheet.At(0, 179 + j) = Red + 2;
        sheet.At(29, 179 + j) = Red + 1;
    }
    for (int gun : {5, 24}) {
        for (int j = 0; j < 3; ++j) {
            sheet.At(gun - 1, 176 + j) = Grey + 1;
            sheet.At(gun, 176 + j) = Grey + 3;
            sheet.At(gun + 1, 176 + j) = Grey;
        }
        sheet.At(gun, 176) = White;
        sheet.At(gun - 2, 178) = Grey + 2;
        sheet.At(gun + 2, 178) = Grey + 1;
    }
    // The flying paddle, 30x9 at (30,176): swept wings, a body, two jet flames.
    const int fx = 30;
    Pattern(sheet, fx, 176, {"##............................", ".###........................##"},
            Blue + 2);
    Pattern(sheet, fx, 176, {"............................##"}, Blue + 2);
    for (int j = 0; j < 4; ++j)
        for (int i = 1; i < 29; ++i) sheet.At(fx + i, 178 + j) = stripes[j + 1];
    for (int i = 2; i < 28; ++i) sheet.At(fx + i, 178) = Grey + 3;
    for (int j = 0; j < 4; ++j) {
        sheet.At(fx, 178 + j) = Blue + 1;
        sheet.At(fx + 29, 178 + j) = Blue + 1;
    }
    for (int jet : {7, 21}) {
        Pattern(sheet, fx + jet, 182, {"####", ".##.", ".#.."}, Orange + 1);
        sheet.At(fx + jet + 1, 182) = Gold + 3;
        sheet.At(fx + jet + 2, 182) = Gold + 3;
        sheet.At(fx + jet + 1, 183) = Orange + 2;
    }
}

void PausePanel(Picture& sheet) {
    const int x = 0, y = 185, w = 90, h = 15;
    FillRect(sheet, x, y, w, h, Ink);
    FillRect(sheet, x, y, w, 1, Blue + 3);
    FillRect(sheet, x, y, 1, h, Blue + 3);
    FillRect(sheet, x, y + h - 1, w, 1, Blue);
    FillRect(sheet, x + w - 1, y, 1, h, Blue);
    FillRect(sheet, x + 1, y + 1, w - 2, 1, Blue + 1);
    const int textX = x + (w - TextWidth5("PAUSE", 2)) / 2;
    DrawText5(sheet, textX + 1, y + 3, "PAUSE", Blue, 2);  // a shadow
    DrawText5(sheet, textX, y + 2, "PAUSE", Text, 2);
}

}  // namespace

void MakeSpriteSheet(Picture& sheet) {
    sheet = Picture();
    SetSheetPalette(sheet);
    Plain(sheet, 1, Blue);
    Plain(sheet, 2, Green);
    Plain(sheet, 3, Red);
    Solid(sheet);
    for (int kind = 5; kind <= 8; ++kind) MultiHit(sheet, kind);
    Speed(sheet, 9);
    Speed(sheet, 10);
    Explosive(sheet);
    const uint8_t gems[] = {Red, Green, Blue, Purple, Teal, Orange, Grey};
    for (int i = 0; i < 7; ++i) Gem(sheet, 12 + i, gems[i]);
    GoldIngots(sheet);
    Coins(sheet);
    Star(sheet);
    for (int kind = 22; kind <= 255; ++kind) Wall(sheet, kind);

    const uint8_t silver[5] = {Grey, Grey + 1, Grey + 2, Grey + 3, White};
    const uint8_t gold[5] = {Orange, Gold + 1, Gold + 2, Gold + 3, White};
    Ball(sheet, 0, 160, 5, silver);
    Ball(sheet, 5, 160, 7, silver);
    Ball(sheet, 12, 160, 9, gold);
    Capsules(sheet);
    Paddles(sheet);
    PausePanel(sheet);
}
