// The picture drawn into the window's own pixels a few rows at a time: after
// any series of showings, what reached the screen is pixel for pixel what
// drawing the whole window shows. Runs on SDL's dummy video driver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/presenter.h"
#include "platform/sdl/surface_picture.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 200;

// A moment of play: what moves between two frames.
struct Play {
    int ballX = 150, ballY = 120;
    int paddleX = 140;
    std::array<int, 3> capsuleY{30, 60, 90};
    int score = 0;
    bool pointer = false;
    int pointerColumn = 0, pointerRow = 0;
    uint8_t brickRed = 40;  // colour register 20, the bricks' colour
};

std::vector<uint8_t> Page(const Play& play) {
    std::vector<uint8_t> page(Width * Height);
    auto box = [&](int x0, int y0, int w, int h, uint8_t colour) {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, Height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + w, Width); ++x)
                page[y * Width + x] = colour;
    };
    for (int y = 0; y < Height; ++y)  // a textured background
        for (int x = 0; x < Width; ++x)
            page[y * Width + x] = static_cast<uint8_t>(64 + (x ^ y) % 32);
    for (int row = 0; row < 5; ++row)  // a wall of bricks
        for (int column = 0; column < 16; ++column) box(column * 20, 20 + row * 10, 19, 9, 20);
    box(0, 0, 8 + play.score % 50, 8, 15);  // the status line
    for (int i = 0; i < 3; ++i) box(40 + 100 * i, play.capsuleY[i], 16, 7, uint8_t(100 + i));
    box(play.ballX, play.ballY, 4, 4, 15);
    box(play.paddleX, 185, 40, 6, 12);
    return page;
}

std::array<uint32_t, 256> Lookup(const Play& play) {
    std::array<uint32_t, 256> lookup;
    for (int i = 0; i < 256; ++i)
        lookup[i] = ExpandDacEntry(uint8_t(i >> 2), uint8_t((i * 3) & 63), uint8_t(63 - (i >> 2)));
    lookup[20] = ExpandDacEntry(play.brickRed, 10, 10);
    return lookup;
}

// A series of frames: each step changes the play, and may resize the window.
struct Step {
    std::function<void(Play&)> change;
    int windowWidth = 0, windowHeight = 0;  // 0: the same size
};

std::vector<Step> Series() {
    std::vector<Step> steps;
    auto add = [&](std::function<void(Play&)> change) { steps.push_back({change}); };
    add([](Play&) {});                                                             // nothing moves
    for (int i = 0; i < 6; ++i) add([](Play& p) { p.ballX += 3, p.ballY -= 5; });  // the ball
    for (int i = 0; i < 4; ++i) add([](Play& p) { p.paddleX += 7; });              // the paddle
    add([](Play& p) { p.paddleX = 0; });                                           // to the edge
    for (int i = 0; i < 5; ++i)  // capsules falling, the score counting
        add([](Play& p) {
            for (int& y : p.capsuleY) y += 1 + y % 3;
            p.score += 7;
        });
    add([](Play& p) { p.pointer = true, p.pointerColumn = 100, p.pointerRow = 100; });
    for (int i = 0; i < 4; ++i)  // the arrow moving, alone and with the ball
        add([i](Play& p) {
            p.pointerColumn += 13, p.pointerRow += 4 - 3 * i;
            if (i % 2) p.ballY += 2;
        });
    add([](Play& p) { p.pointerColumn = 316, p.pointerRow = 195; });  // cut at the edges
    add([](Play& p) { p.pointerColumn = -3, p.pointerRow = -5; });
    add([](Play& p) { p.pointer = false; });
    add([](Play& p) { p.brickRed = 63; });  // a colour register changes
    add([](Play& p) { p.ballX -= 9; });
    add([](Play& p) { p.brickRed = 63; });  // set again to the same colour
    return steps;
}

// The series again, now with the window's size changing in the middle.
std::vector<Step> SeriesWithResizes() {
    std::vector<Step> steps = Series();
    steps[3].windowWidth = 1366, steps[3].windowHeight = 768;   // a laptop: bars left and right
    steps[12].windowWidth = 700, steps[12].windowHeight = 700;  // square: bars above and below
    steps[20].windowWidth = 320, steps[20].windowHeight = 200;
    steps[24].windowWidth = 1280, steps[24].windowHeight = 960;
    return steps;
}

// A surface of the given format whose pixels start as a colour nothing draws,
// as a new window's memory may hold anything: what is not drawn shows.
using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
SurfacePtr NoisySurface(int width, int height, uint32_t format) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format),
                       &SDL_FreeSurface);
    if (!surface) return surface;
    std::memset(surface->pixels, 0x5A, static_cast<size_t>(surface->pitch) * height);
    return surface;
}

// The visible bytes of each row (no padding at the rows' ends).
std::vector<uint8_t> Pixels(const SDL_Surface* surface) {
    const int rowBytes = surface->w * surface->format->BytesPerPixel;
    std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes) * surface->h);
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * rowBytes],
                    static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch, rowBytes);
    return pixels;
}

// What a full drawing of the play shows on a fresh surface.
std::vector<uint8_t> FullPicture(const Play& play, int width, int height, uint32_t format,
                                 bool aspect) {
    SurfacePtr surface = NoisySurface(width, height, format);
    SurfacePicture picture(aspect);
    auto page = Page(play);
    auto lookup = Lookup(play);
    picture.Update(surface.get(), page.data(), lookup.data(), play.pointer, play.pointerColumn,
                   play.pointerRow);
    return Pixels(surface.get());
}

// Where the first difference lies, for the failure's message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                            int rowBytes) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            return "first difference at row " + std::to_string(i / rowBytes) + ", byte " +
                   std::to_string(i % rowBytes);
    return a.size() == b.size() ? "none" : "sizes differ";
}

struct Shape {
    int width, height;
    bool aspect;
};

// Every size, shape and format of window surface: the bands sent carry all
// that changed, and what the screen holds after each step equals a full
// drawing. The screen gets only the bands, as X gets them.
class SdlPresentShape : public ::testing::TestWithParam<Shape> {};

TEST_P(SdlPresentShape, PartialUpdatesReachWhatAFullDrawingShows) {
    const Shape shape = GetParam();
    // X gives the window's pixels in the screen's format: XRGB8888 nearly
    // always, the others converted row by row.
    const uint32_t formats[] = {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                                SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB565,
                                SDL_PIXELFORMAT_RGB24};
    const bool fractional = shape.width == 1366 || shape.width == 333;
    for (uint32_t format : formats) {
        if (format != SDL_PIXELFORMAT_RGB888 && !fractional) continue;
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SurfacePtr surface = NoisySurface(shape.width, shape.height, format);
        ASSERT_TRUE(surface) << SDL_GetError();
        std::vector<uint8_t> screen = Pixels(surface.get());
        const int bytesPerPixel = surface->format->BytesPerPixel;
        const int rowBytes = shape.width * bytesPerPixel;
        SurfacePicture picture(shape.aspect);
        Play play;
        std::vector<uint8_t> before;
        int step = 0;
        for (const Step& s : Series()) {
            SCOPED_TRACE("step " + std::to_string(step++));
            s.change(play);
            auto page = Page(play);
            auto lookup = Lookup(play);
            const auto& bands = picture.Update(surface.get(), page.data(), lookup.data(),
                                               play.pointer, play.pointerColumn, play.pointerRow);
            int sentRows = 0;
            for (const SDL_Rect& band : bands) {
                ASSERT_TRUE(band.x >= 0 && band.y >= 0 && band.w > 0 && band.h > 0 &&
                            band.x + band.w <= shape.width && band.y + band.h <= shape.height);
                for (int y = band.y; y < band.y + band.h; ++y)
                    std::memcpy(&screen[y * rowBytes + band.x * bytesPerPixel],
                                static_cast<uint8_t*>(surface->pixels) + y * surface->pitch +
                                    band.x * bytesPerPixel,
                                band.w * bytesPerPixel);
                sentRows += band.h;
            }
            auto full = FullPicture(play, shape.width, shape.height, format, shape.aspect);
            ASSERT_TRUE(screen == full) << FirstDifference(screen, full, rowBytes);
            // A frame where nothing moved sends nothing; a moving ball or paddle
            // sends a few rows, not the window.
            if (!before.empty() && before == full) {
                EXPECT_EQ(sentRows, 0);
            }
            if (step > 1 && step <= 12 && shape.height >= 700) {
                EXPECT_LE(sentRows, shape.height / 8);
            }
            before = full;
        }
    }
}

// 4:3 at four window pixels to a page column; bars left and right at a
// fraction of a column; square pixels with bars above and below (a square
// window, then a 4:3 one); one to one; fewer window rows than page rows.
INSTANTIATE_TEST_SUITE_P(WindowShapes, SdlPresentShape,
                         ::testing::Values(Shape{1280, 960, true}, Shape{1366, 768, true},
                                           Shape{700, 700, false}, Shape{1280, 960, false},
                                           Shape{320, 200, false}, Shape{333, 211, true}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.aspect ? "_4to3" : "_square");
                         });

// The full drawing itself, read at single pixels: the bars are black and
// each page pixel shows its colour in its place.
TEST(SdlPresent, FullDrawingPlacesThePictureBetweenBlackBars) {
    struct Case {
        Shape shape;
        SDL_Rect place;
    };
    const Case cases[] = {
        {{1280, 960, true}, {0, 0, 1280, 960}},  {{1366, 768, true}, {171, 0, 1024, 768}},
        {{700, 700, false}, {0, 131, 700, 438}}, {{1280, 960, false}, {0, 80, 1280, 800}},
        {{320, 200, false}, {0, 0, 320, 200}},
    };
    Play play;
    auto page = Page(play);
    auto lookup = Lookup(play);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape.width) + "x" + std::to_string(c.shape.height));
        const SDL_Rect place = PlacePicture(c.shape.width, c.shape.height, c.shape.aspect);
        EXPECT_EQ(place.x, c.place.x);
        EXPECT_EQ(place.y, c.place.y);
        EXPECT_EQ(place.w, c.place.w);
        EXPECT_EQ(place.h, c.place.h);
        auto full = FullPicture(play, c.shape.width, c.shape.height, SDL_PIXELFORMAT_RGB888,
                                c.shape.aspect);
        auto at = [&](int x, int y) {
            uint32_t pixel;
            std::memcpy(&pixel, &full[(static_cast<size_t>(y) * c.shape.width + x) * 4], 4);
            return pixel & 0xFFFFFF;
        };
        if (place.x > 0) {
            EXPECT_EQ(at(place.x - 1, c.shape.height / 2), 0u);
        }
        if (place.y > 0) {
            EXPECT_EQ(at(c.shape.width / 2, place.y - 1), 0u);
        }
        EXPECT_EQ(at(0, 0), place.x > 0 || place.y > 0 ? 0u : lookup[page[0]] & 0xFFFFFF);
        EXPECT_EQ(at(c.shape.width - 1, c.shape.height - 1),
                  place.x > 0 || place.y > 0 ? 0u : lookup[page[63999]] & 0xFFFFFF);
        for (int y = 0; y < Height; y += 7)
            for (int x = 0; x < Width; x += 11) {
                // The middle of the page pixel's cell in the window.
                int windowX = place.x + (2 * x + 1) * place.w / (2 * Width);
                int windowY = place.y + (2 * y + 1) * place.h / (2 * Height);
                ASSERT_EQ(at(windowX, windowY), lookup[page[y * Width + x]] & 0xFFFFFF)
                    << "page pixel " << x << "," << y;
            }
    }
}

// The presenter on real windows of the dummy driver: the window's surface,
// read back after each showing, matches a second window of the same size
// drawn whole each time, through resizes and a covered window.
class SdlPresentWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

std::vector<uint8_t> WindowPixels(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface ? Pixels(surface) : std::vector<uint8_t>{};
}

TEST_F(SdlPresentWindow, ResizedAndCoveredWindowsShowWhatAFullPresentShows) {
    for (bool aspect : {true, false}) {
        SCOPED_TRACE(aspect ? "4:3" : "square");
        using WindowPtr = std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)>;
        WindowPtr window(SDL_CreateWindow("partial", 0, 0, 1280, 960, SDL_WINDOW_HIDDEN),
                         &SDL_DestroyWindow);
        WindowPtr reference(SDL_CreateWindow("full", 0, 0, 1280, 960, SDL_WINDOW_HIDDEN),
                            &SDL_DestroyWindow);
        ASSERT_TRUE(window && reference) << SDL_GetError();
        Presenter partial(window.get(), aspect);
        Presenter full(reference.get(), aspect);
        ASSERT_TRUE(partial.Ok() && full.Ok()) << partial.Error();
        Play play;
        int step = 0;
        for (const Step& s : SeriesWithResizes()) {
            SCOPED_TRACE("step " + std::to_string(step++));
            s.change(play);
            if (s.windowWidth > 0) {
                SDL_SetWindowSize(window.get(), s.windowWidth, s.windowHeight);
                SDL_SetWindowSize(reference.get(), s.windowWidth, s.windowHeight);
                // The new pixels hold noise, as a new X image may.
                SDL_Surface* surface = SDL_GetWindowSurface(window.get());
                ASSERT_TRUE(surface);
                std::memset(surface->pixels, 0x5A, surface->pitch * surface->h);
            }
            if (step % 9 == 0) {
                // Covered and shown again: the machine asks for all of it.
                SDL_Surface* surface = SDL_GetWindowSurface(window.get());
                std::memset(surface->pixels, 0xA5, surface->pitch * surface->h);
                partial.RedrawAll();
            }
            auto page = Page(play);
            auto lookup = Lookup(play);
            partial.Present(page.data(), lookup.data(), play.pointer, play.pointerColumn,
                            play.pointerRow);
            full.RedrawAll();
            full.Present(page.data(), lookup.data(), play.pointer, play.pointerColumn,
                         play.pointerRow);
            auto shown = WindowPixels(window.get());
            auto expected = WindowPixels(reference.get());
            ASSERT_FALSE(expected.empty());
            ASSERT_TRUE(shown == expected) << FirstDifference(shown, expected, 4);
            SDL_Rect rect = partial.PictureRect();
            int width = 0, height = 0;
            SDL_GetWindowSize(window.get(), &width, &height);
            // The pointer's speed follows the picture's size in the window: centred,
            // as wide or as tall as the window.
            EXPECT_LE(std::abs(rect.x * 2 + rect.w - width), 1);
            EXPECT_LE(std::abs(rect.y * 2 + rect.h - height), 1);
            EXPECT_TRUE(rect.w == width || rect.h == height);
        }
    }
}

}  // namespace
