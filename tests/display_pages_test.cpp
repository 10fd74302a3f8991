// The pages and the block copier: opaque and transparent copies, the pixel
// primitives, and clipping that never touches memory outside the pages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/pages.h"
#include "platform/script/script.h"

namespace {

// Pages 0 to 3 filled with distinct patterns, and a byte-by-byte reference copier.
struct Pages : ::testing::Test {
    Script script;
    void SetUp() override {
        script.Run([] { OpenVideo(); });
        // The values run from 1 to 251, never 0, so a zero found later was written by a test.
        // Adding 31 per page makes the pages differ at every offset, and the cycle of 251 does not
        // fit the row length of 320, so a copy from the wrong row shows too.
        for (int16_t page = 0; page < 4; ++page)
            for (int32_t i = 0; i < PageSize; ++i)
                PageMemory(page)[i] = static_cast<uint8_t>((i * 7 + page * 31) % 251 + 1);
    }
    void TearDown() override { CloseVideo(); }
    // Returns a snapshot that stays as it was when the page is drawn on later.
    static std::vector<uint8_t> Copy(int16_t page) {
        return {PageMemory(page), PageMemory(page) + PageSize};
    }
    static void ReferenceBlock(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, int w,
                               int h, int sx, int sy, int dx, int dy, bool opaque) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // A pixel is copied only if both its source and its target lie on their pages; x
                // and y are checked separately, so nothing wraps into the next row. A width or
                // height of zero or less copies nothing.
                int x = sx + c, y = sy + r, tx = dx + c, ty = dy + r;
                if (x < 0 || x >= 320 || y < 0 || y >= 200 || tx < 0 || tx >= 320 || ty < 0 ||
                    ty >= 200)
                    continue;
                uint8_t v = from[x + 320 * y];
                if (opaque || v != 0) to[tx + 320 * ty] = v;
            }
    }
};

}  // namespace

TEST_F(Pages, OpaqueCopiesMatchAByteCopy) {
    struct Case {
        int w, h, sx, sy, dx, dy;
    };
    const Case cases[] = {
        {1, 5, 0, 171, 10, 180}, {3, 4, 1, 1, 300, 190},     {4, 10, 20, 0, 100, 100},
        {5, 9, 21, 160, 7, 3},   {7, 1, 313, 199, 0, 0},     {20, 10, 300, 150, 40, 60},
        {320, 200, 0, 0, 0, 0},  {1, 1, 319, 199, 319, 199},
    };
    for (const Case& c : cases) {
        // Taken afresh for each case, because page 1 keeps the blocks copied by the cases before
        // it.
        auto expected = Copy(1);
        ReferenceBlock(expected, Copy(2), c.w, c.h, c.sx, c.sy, c.dx, c.dy, true);
        const auto sheet = Copy(2);
        CopyBlock(c.w, c.h, 2, c.sx, c.sy, 1, c.dx, c.dy, true);
        EXPECT_EQ(Copy(1), expected) << c.w << "x" << c.h;
        EXPECT_EQ(Copy(2), sheet) << "the source is never written";
    }
}

TEST_F(Pages, TransparentCopySkipsColourZero) {
    // A 6x4 sprite of zeros framed by colour 7.
    uint8_t* sheet = PageMemory(2);
    // The fixture's pattern holds no zeros, so the test has to draw its own see-through pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            sheet[x + 320 * y] = (x == 0 || x == 5 || y == 0 || y == 3) ? 7 : 0;
    auto under = Copy(1);
    CopyBlock(6, 4, 2, 0, 0, 1, 50, 60, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            bool frame = x == 0 || x == 5 || y == 0 || y == 3;
            EXPECT_EQ(PageMemory(1)[50 + x + 320 * (60 + y)],
                      frame ? 7 : under[50 + x + 320 * (60 + y)]);
        }
    CopyBlock(6, 4, 2, 0, 0, 1, 50, 60, true);
    // (52, 61) is the sprite's pixel (2, 1), inside the frame.
    EXPECT_EQ(PageMemory(1)[52 + 320 * 61], 0) << "the opaque copy writes the zeros";
}

TEST_F(Pages, HeightOneCopiesExactlyOneRow) {
    auto expected = Copy(1);
    CopyBlock(30, 1, 3, 10, 40, 1, 10, 40, true);
    // Only these 30 pixels may change; a second row copied by mistake would differ from the
    // snapshot in row 41.
    for (int x = 10; x < 40; ++x) expected[x + 320 * 40] = PageMemory(3)[x + 320 * 40];
    EXPECT_EQ(Copy(1), expected);
}

TEST_F(Pages, BlocksPastAnyEdgeKeepOnlyTheirVisiblePart) {
    struct Case {
        int w, h, sx, sy, dx, dy;
        bool opaque;
    };
    // Cutting a block on one side must move the other side along: with the target at -2, source
    // column 2 lands in column 0, and with the source at (-5, -3), source pixel (0, 0) lands at
    // (5, 3). The cases with coordinates near 32700 or -32768 have no visible part at all.
    const Case cases[] = {
        {20, 10, 0, 0, -2, 5, true},
        {20, 10, 0, 0, 310, 195, false},
        {20, 10, -5, -3, 0, 0, true},
        {20, 10, 315, 0, 0, 0, false},
        {320, 200, 0, 0, 1, 1, true},
        {100, 100, 0, 0, -100, 0, true},
        {0, 10, 0, 0, 0, 0, true},
        {10, -3, 0, 0, 0, 0, true},
        {400, 300, -32768, -32768, 5, 5, true},
        {32767, 3, -32700, 0, 0, 0, true},
        {40, 40, 0, 0, 32700, 32700, false},
    };
    for (const Case& c : cases) {
        auto expected = Copy(1);
        ReferenceBlock(expected, Copy(2), c.w, c.h, c.sx, c.sy, c.dx, c.dy, c.opaque);
        CopyBlock(c.w, c.h, 2, c.sx, c.sy, 1, c.dx, c.dy, c.opaque);
        EXPECT_EQ(Copy(1), expected) << c.w << "x" << c.h << " from " << c.sx << "," << c.sy
                                     << " to " << c.dx << "," << c.dy;
    }
    // Page numbers that name no page are ignored.
    auto before = Copy(1);
    // Pages run from 0 to 3. A bad number is tried as source and as target, and page 1 must not
    // change either way.
    CopyBlock(10, 10, 4, 0, 0, 1, 0, 0, true);
    CopyBlock(10, 10, 1, 0, 0, -1, 0, 0, true);
    CopyPage(7, 1);
    ClearPage(9);
    EXPECT_EQ(Copy(1), before);
}

TEST_F(Pages, PixelsPagesAndClears) {
    PutPixel(1, 319, 199, 200);
    // 319 + 320 * 199 = 63999, the last byte of the page.
    EXPECT_EQ(PageMemory(1)[63999], 200);
    PutPixel(1, 0, 1, 201);
    EXPECT_EQ(PageMemory(1)[320], 201);
    EXPECT_EQ(GetPixel(1, 0, 1), 201);
    auto before = Copy(1);
    // Column 320 of row 0 has the same offset as (0, 1), and column -1 of row 10 the same as (319,
    // 9). Checking the offset alone would let both through, so each coordinate needs its own
    // check.
    PutPixel(1, 320, 0, 5);
    PutPixel(1, -1, 10, 5);
    PutPixel(1, 0, 200, 5);
    PutPixel(4, 0, 0, 5);
    EXPECT_EQ(Copy(1), before);
    // Reading off the page gives 0, which cannot have come from the page: it holds no zeros here.
    EXPECT_EQ(GetPixel(1, 320, 0), 0);
    EXPECT_EQ(GetPixel(1, 5, -1), 0);

    // The source page comes first, then the target.
    CopyPage(1, 0);
    EXPECT_EQ(std::memcmp(PageMemory(0), PageMemory(1), PageSize), 0);
    EXPECT_EQ(std::memcmp(script.Screen(), PageMemory(1), PageSize), 0) << "page 0 is the screen";
    ClearPage(3);
    EXPECT_EQ(Copy(3), std::vector<uint8_t>(PageSize, 0));
}

TEST(Video, OpenAndCloseSwitchTheMode) {
    Script script;
    bool graphicsWhileOpen = false;
    script.Run([&] {
        OpenVideo();
        // Noted during the run, since CloseVideo switches the mode back before the run ends.
        graphicsWhileOpen = script.graphicsMode;
        EXPECT_NE(PageMemory(1), nullptr);
        EXPECT_NE(PageMemory(1), PageMemory(2));
        CloseVideo();
        EXPECT_EQ(PageMemory(1), nullptr);
        CopyBlock(10, 10, 2, 0, 0, 1, 0, 0, true);  // released pages are no pages: nothing happens
    });
    EXPECT_TRUE(graphicsWhileOpen);
    EXPECT_FALSE(script.graphicsMode);
}
