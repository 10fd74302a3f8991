// The 5x5 font: glyph pixels, opaque cells, clipping, and typed-line entry with echo.
#include <gtest/gtest.h>

#include <cstring>

#include "display/font.h"
#include "display/pages.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// Page 1 filled with colour 9, so untouched pixels are told from colour 0.
struct FontPage : ::testing::Test {
    Script script;
    uint8_t* page = nullptr;
    // The video must be open before PageMemory is asked for a page, and the pointer kept here is
    // only good until TearDown closes it.
    void SetUp() override {
        script.Run([&] { OpenVideo(); });
        page = PageMemory(1);
        std::memset(page, 9, PageSize);
    }
    void TearDown() override { CloseVideo(); }
    // No bounds check: x must stay within 0 to 319 and y within 0 to 199.
    uint8_t At(int x, int y) const { return page[x + 320 * y]; }
    // The 7x7 block around a cell at (x, y) as text: '#' colour, '.' colour 0, '-' untouched.
    std::string Block(int x, int y, uint8_t colour) const {
        // Seven rows and columns take in the 5x5 glyph and the one-pixel ring around it. The text
        // colour is tested first, then 0, and whatever else is there counts as untouched.
        std::string rows;
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 7; ++c) {
                uint8_t v = At(x + c, y + r);
                rows.push_back(v == colour ? '#' : v == 0 ? '.' : '-');
            }
            rows.push_back('/');
        }
        return rows;
    }
};

}  // namespace

TEST_F(FontPage, LetterAIsOpaqueInsideItsCellOnly) {
    // Text at (0, 0) puts its first glyph pixel at (1, 1), so row 0 and column 0 keep the 9.
    DrawText(1, 0, 0, "A", 38);
    EXPECT_EQ(Block(0, 0, 38),
              "-------/"
              "-#####-/"
              "-#...#-/"
              "-#####-/"
              "-#...#-/"
              "-#...#-/"
              "-------/");
}

TEST_F(FontPage, GlyphsAsTheyAppearOnThePage) {
    struct Case {
        char character;
        const char* rows;
    };
    const Case cases[] = {
        {'Q', ".###./#...#/#...#/.###./....#/"}, {'0', ".###./##..#/#.#.#/#..##/.###./"},
        {'4', "...#./..##./.#.#./#####/...#./"}, {'?', ".###./#...#/..##./...../..#../"},
        {'/', "....#/...#./..#../.#.../#..../"}, {')', "..#../...#./...#./...#./..#../"},
        {'K', "#..##/#.#../##.../#.#../#..##/"}, {'a', "...../...../...../...../...../"},
        {' ', "...../...../...../...../...../"}, {'\x82', "...../...../...../...../...../"},
    };
    for (const Case& c : cases) {
        // Every case is drawn over the one before at the same place. The blank 'a' therefore
        // passes only if its cell wipes out the K.
        DrawText(1, 10, 20, std::string(1, c.character), 5);
        std::string rows;
        for (int r = 1; r <= 5; ++r) {
            // Only the text colour is told apart here: a 9 left in the cell would read as '.' just
            // like a 0.
            for (int col = 1; col <= 5; ++col)
                rows.push_back(At(10 + col, 20 + r) == 5 ? '#' : '.');
            rows.push_back('/');
        }
        EXPECT_EQ(rows, c.rows) << c.character;
    }
}

TEST_F(FontPage, CellsAdvanceSixPixelsAndEmptyTextDrawsNothing) {
    DrawText(1, 100, 50, "A B", 38);
    EXPECT_EQ(ReadScreenText(page, 100, 50, 3), "A B");
    // Two cells of 6 and the one-pixel margin: 100 + 12 + 1.
    EXPECT_EQ(At(113, 51), 38);  // the B's cell begins at x + 13, after the space's
    for (int r = 51; r <= 55; ++r) {
        EXPECT_EQ(At(106, r), 9) << "the column after a cell is never touched";
        EXPECT_EQ(At(112, r), 9) << "the column after a cell is never touched";
    }
    for (int r = 51; r <= 55; ++r)
        for (int c = 107; c <= 111; ++c) EXPECT_EQ(At(c, r), 0) << "the space is a blank square";

    // A full copy of the page, so a pixel changed anywhere by the empty text is found.
    std::vector<uint8_t> before(page, page + PageSize);
    DrawText(1, 0, 0, "", 38);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), page));
}

TEST_F(FontPage, TextPastTheEdgesIsClipped) {
    // Under the sanitizers any write off the page would be caught.
    DrawText(1, 310, 197, "WXYZ", 38);
    // F is the sixth cell, with columns -20 + 30 + 1 = 11 to 15. D straddles the left edge, from
    // -1 to 3.
    DrawText(1, -20, -3, "ABCDEF", 38);
    DrawText(1, 32000, 100, "ABC", 38);
    // The glyph rows would start at 200, so nothing of this line is visible and W's pixels checked
    // below survive.
    DrawText(1, 0, 199, std::string(255, 'M'), 38);
    EXPECT_EQ(At(311, 198), 38);  // W's first row, still on the page
    EXPECT_EQ(At(11, 0), 38);     // F's row 3 "###.." lands on row 0
    EXPECT_EQ(At(14, 0), 0);
}

TEST(ReadLine, EditsEchoesAndReturnsCapitals) {
    struct Case {
        const char* name;
        // Queues the keys before the run starts; each list ends with Enter (13), which ends the
        // line.
        std::function<void(Script&)> keys;
        std::string line;
        std::string echo;  // the cells after the prompt: the line as drawn and one blank cell
    };
    const std::vector<Case> cases = {
        {"backspace", [](Script& s) { s.Type("abc").Key(8).Key(13); }, "AB", "AB  "},
        {"backspace on empty", [](Script& s) { s.Key(8).Key(13); }, "", " "},
        {"arrow keys change nothing",
         [](Script& s) { s.Key('x').ExtendedKey(77).ExtendedKey(75).Key(13); }, "X", "X "},
        {"controls change nothing", [](Script& s) { s.Key('1').Key(9).Key(27).Key(13); }, "1",
         "1 "},
        {"high codes are kept", [](Script& s) { s.Key('e').Key(130).Key('!').Key(13); }, "E\x82!",
         "E ! "},
        {"enter on an empty line", [](Script& s) { s.Key(13); }, "", " "},
    };
    for (const Case& c : cases) {
        Script script;
        c.keys(script);
        std::string line;
        ASSERT_EQ(script.Run([&] {
            OpenVideo();
            // The fill makes cells that were never drawn read back as '#', which the last check of
            // the loop relies on.
            std::memset(PageMemory(0), 9, PageSize);
            line = ReadLine(0, 100, 40, "NOM ?", 38);
        }),
                  ScriptReturned)
            << c.name;
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(ReadScreenText(script.Screen(), 100, 40, 5), "NOM ?") << c.name;
        // The prompt's five cells end at 100 + 30 = 130, where the echo starts. After "abc" and a
        // backspace the echo is four cells: A, B, the erased C and the blank that followed it. The
        // cell at 154 must be untouched.
        const int cells = static_cast<int>(c.echo.size());
        EXPECT_EQ(ReadScreenText(script.Screen(), 130, 40, cells), c.echo) << c.name;
        EXPECT_EQ(ReadScreenText(script.Screen(), 130 + 6 * cells, 40, 1), "#")
            << c.name << ": nothing drawn past the blank cell";
        CloseVideo();
    }
}

TEST(ReadLine, KeepsAtMost255Characters) {
    Script script;
    // The 45 characters too many are dropped, yet the Enter after them must still end the line.
    // The echo also runs far past the right edge, since 255 cells take 1530 pixels.
    script.Type(std::string(300, 'z')).Key(13);
    std::string line;
    script.Run([&] {
        OpenVideo();
        line = ReadLine(0, 0, 190, "", 38);
        CloseVideo();
    });
    EXPECT_EQ(line, std::string(MaxLineLength, 'Z'));
}

TEST(ReadKeyCode, ExtendedKeysAreOffsetBy1000) {
    Script script;
    script.ExtendedKey(77).Key('a').Key(13);
    std::vector<uint16_t> codes;
    // Codes come back in the order typed, and 'a' stays small: capitals are made by ReadLine, not
    // here. No video is opened for reading keys.
    script.Run([&] {
        for (int i = 0; i < 3; ++i) codes.push_back(ReadKeyCode());
    });
    EXPECT_EQ(codes, (std::vector<uint16_t>{1077, 'a', 13}));
}
