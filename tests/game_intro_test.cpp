// The intro: thirteen frames in order, the skip on a held left button, and
// the click that ends it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "display/pages.h"
#include "game/intro.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// The frames the intro tried to load, in order: with no film directory each
// load names its missing file.
std::vector<int> FramesLoaded(const std::string& errors) {
    std::vector<int> frames;
    std::regex name(R"(film/film\.(\d+))");
    for (std::sregex_iterator it(errors.begin(), errors.end(), name), end; it != end; ++it) {
        frames.push_back(std::stoi((*it)[1].str()));
    }
    return frames;
}

TEST(Intro, ShowsThirteenFramesAndWaitsForAClick) {
    TempDir dir;
    std::filesystem::create_directory("film");
    for (int n = 1; n <= 13; ++n) {
        std::vector<uint8_t> pixels(PageSize, uint8_t(n)), colours(768, 0);
        colours[3 * n] = uint8_t(4 * n);
        char name[32];
        std::snprintf(name, sizeof name, "film/film.%03d", n);
        WritePcx(name, pixels.data(), colours.data());
    }
    Script s;
    s.At(5000).Click();
    ScriptEnd end = s.Run([] {
        OpenVideo();
        PlayIntro();
    });
    EXPECT_EQ(end, ScriptReturned);
    EXPECT_EQ(s.errorOutput, "");
    EXPECT_GE(s.nowMs, 5050);  // frame 13 stays until the button is let go
    EXPECT_LT(s.nowMs, 5100);
    for (int i = 0; i < PageSize; ++i) ASSERT_EQ(s.Screen()[i], 13) << i;
    uint8_t r, g, b;
    s.Dac(13, r, g, b);
    EXPECT_EQ(r, 13);  // 52 >> 2: the last frame's palette
}

TEST(Intro, AHeldLeftButtonSkipsToTheLastFrame) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, uint16_t>> buttons;
        std::vector<int> frames;
        double endsAfter;
    };
    // Frame 1 shows for 300 ms, each later one for 30 ms: frame n's turn
    // starts at 300 + 30 (n - 2).
    const Case cases[] = {
        {"no click", {{2000, 1}, {2050, 0}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 2050},
        {"held at frame 5's turn",
         {{380, 1}, {500, 0}, {1000, 1}, {1050, 0}},
         {1, 2, 3, 4, 13},
         1050},
        {"held through frame 1", {{0, 1}, {1000, 0}, {2000, 1}, {2050, 0}}, {1, 13}, 2050},
        {"a click between two polls",
         {{302, 1}, {320, 0}, {2000, 1}, {2050, 0}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         2050},
        {"right and both buttons",
         {{0, 2}, {400, 3}, {600, 0}, {1000, 2}, {1100, 0}, {2000, 1}, {2050, 0}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         2050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Script s;
        for (auto [at, state] : c.buttons) s.At(at).Buttons(state);
        ScriptEnd end = s.Run([] {
            OpenVideo();
            PlayIntro();
        });
        EXPECT_EQ(end, ScriptReturned);
        EXPECT_EQ(FramesLoaded(s.errorOutput), c.frames);
        EXPECT_GE(s.nowMs, c.endsAfter);
        EXPECT_LT(s.nowMs, c.endsAfter + 50);
    }
}

}  // namespace
