// What showing one frame costs with no display: into the window's own pixels
// (where the processor draws), a whole frame against a frame of play where
// the ball and the paddle moved; and through a renderer (SDL's software one
// standing in for a graphics card's) for the XRGB8888 texture the machine
// uses against an ARGB8888 one.
//   SDL_VIDEODRIVER=dummy ./bench_sdl_present
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/presenter.h"

namespace {

struct Screen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    Screen(int width, int height, bool withRenderer = true) {
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        if (window && withRenderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    ~Screen() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

// A page of every colour and a colour table of every shade, to be shown.
struct Pattern {
    std::array<uint8_t, 64000> page;
    std::array<uint32_t, 256> lookup;
    Pattern() {
        for (int i = 0; i < 64000; ++i) page[i] = static_cast<uint8_t>(i * 7 + i / 320);
        for (int i = 0; i < 256; ++i)
            lookup[i] = ExpandDacEntry(i >> 2, (i * 3) & 63, 63 - (i >> 2));
    }
};

// Arguments: texture format (0 XRGB8888, 1 ARGB8888), window width, height.
void BM_Present(benchmark::State& state) {
    uint32_t format = state.range(0) == 0 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    Screen screen(width, height);
    if (!screen.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Presenter presenter(screen.renderer, format, height * 320 != width * 200);
    if (!presenter.Ok()) {
        state.SkipWithError(presenter.Error());
        return;
    }
    Pattern pattern;
    auto& page = pattern.page;
    const auto& lookup = pattern.lookup;
    for (auto _ : state) {
        presenter.Present(page.data(), lookup.data(), true, 100, 100);
        page[state.iterations() % 64000] ^= 1;  // a changing frame, as in play
    }
    state.SetLabel(state.range(0) == 0 ? "XRGB8888" : "ARGB8888");
}

// Arguments: 0 a whole frame, 1 a frame of play (a ball and the paddle moved);
// window width, height.
void BM_PresentSurface(benchmark::State& state) {
    const bool whole = state.range(0) == 0;
    int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    Screen screen(width, height, false);
    if (!screen.window) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    Presenter presenter(screen.window, height * 320 != width * 200);
    if (!presenter.Ok()) {
        state.SkipWithError(presenter.Error());
        return;
    }
    Pattern pattern;
    auto& page = pattern.page;
    const auto& lookup = pattern.lookup;
    presenter.Present(page.data(), lookup.data());
    int step = 0;
    for (auto _ : state) {
        // A 4x4 ball a step up and right, the 40x6 paddle a step right.
        const int ballX = 50 + step % 100, ballY = 160 - step % 100;
        for (int row = ballY; row < ballY + 4; ++row)
            for (int column = ballX; column < ballX + 4; ++column) page[row * 320 + column] ^= 0x0F;
        for (int row = 185; row < 191; ++row) page[row * 320 + 100 + step % 180] ^= 0x0F;
        ++step;
        if (whole) presenter.RedrawAll();
        presenter.Present(page.data(), lookup.data());
    }
    state.SetLabel(whole ? "whole frame" : "ball and paddle");
}

BENCHMARK(BM_PresentSurface)
    ->ArgNames({"play", "w", "h"})
    ->Args({0, 320, 200})
    ->Args({1, 320, 200})
    ->Args({0, 1280, 960})
    ->Args({1, 1280, 960})
    ->Args({0, 1366, 768})
    ->Args({1, 1366, 768})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Present)
    ->ArgNames({"argb", "w", "h"})
    ->Args({0, 320, 200})
    ->Args({1, 320, 200})
    ->Args({0, 1280, 960})
    ->Args({1, 1280, 960})
    ->Args({0, 1366, 768})  // a laptop's full screen: letterboxed, 3.2 window pixels a column
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Software rendering straight to the window's surface: without this hint
    // SDL would route each present through an emulated OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_sdl_present: SDL: %s\n", SDL_GetError());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
