// The manual's status-line picture, drawn by the data generator, against the
// status line the game itself draws for the same player, score and level.
#include <gtest/gtest.h>

#include <cstring>

#include "display/pages.h"
#include "game/serve.h"
#include "game/state.h"
#include "levels/codes.h"
#include "platform/script/script.h"
#include "tools/art.h"

namespace {

TEST(ManualPictures, TheStatusLineIsTheGames) {
    Picture sheet, chart;
    MakeSpriteSheet(sheet);
    MakeStatusLineChart(sheet, chart);

    Script s;
    ASSERT_EQ(s.Run([&] {
        OpenVideo();
        ClearPage(PageCompose);
        ResetGameState();
        game.playerName = "ZOE";
        game.score = 1250;
        game.lives = 3;
        game.levelNumber = 7;
        game.levelCode = MakeLevelCode(7);
        game.timeLeft = 287;
        DrawStatusLine();
        // The top ten rows, pixel for pixel: the game draws nothing else there.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(PageMemory(PageCompose)[x + 320 * y], chart.At(x, y))
                    << "x " << x << " y " << y;
    }),
              ScriptReturned);
}

}  // namespace
