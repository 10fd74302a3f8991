// The cheapest full-frame present loop, the yardstick of the game's own
// presenting: a page that changes at every frame, expanded through the
// colours, scaled into all of the window's surface and sent whole
// (SDL_UpdateWindowSurface) at the game's rate, with
// SDL_FRAMEBUFFER_ACCELERATION=0 so that X takes the pixels through shared
// memory and not through an emulated OpenGL. Not a benchmark of its own:
// bench/present_cpu.sh measures its processor time beside the game's.
//   bench_sdl_full_frames [width height rate seconds]   (1280 960 70 10)
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    const int width = argc > 1 ? std::atoi(argv[1]) : 1280;
    const int height = argc > 2 ? std::atoi(argv[2]) : 960;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 70;
    const double seconds = argc > 4 ? std::atof(argv[4]) : 10;
    if (width < 320 || height < 200 || rate < 1) {
        std::fprintf(stderr, "usage: bench_sdl_full_frames [width height rate seconds]\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_sdl_full_frames: SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("full frames", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!window) {
        std::fprintf(stderr, "bench_sdl_full_frames: window: %s\n", SDL_GetError());
        return 1;
    }
    std::array<uint32_t, 256> lookup;
    for (int i = 0; i < 256; ++i)
        lookup[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t((i * 3) & 255) << 8 | (255 - i);
    std::vector<uint8_t> page(320 * 200);
    std::vector<uint32_t> colours(320);
    std::vector<int> sourceColumn(width);
    for (int x = 0; x < width; ++x) sourceColumn[x] = x * 320 / width;

    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    auto next = Clock::now();
    for (uint32_t frame = 0; Clock::now() < end; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return 0;
        for (int i = 0; i < 320 * 200; ++i) page[i] = static_cast<uint8_t>(i + frame);
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) break;
        // Nearest neighbour: a page row is widened once, the window rows that
        // show it again are copies.
        const int shownHeight = surface->h, shownWidth = std::min(surface->w, width);
        int lastRow = -1;
        for (int y = 0; y < shownHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    y * surface->pitch);
            const int pageRow = y * 200 / shownHeight;
            if (pageRow == lastRow) {
                std::memcpy(row, reinterpret_cast<uint8_t*>(row) - surface->pitch, shownWidth * 4);
                continue;
            }
            for (int x = 0; x < 320; ++x) colours[x] = lookup[page[pageRow * 320 + x]];
            for (int x = 0; x < shownWidth; ++x) row[x] = colours[sourceColumn[x]];
            lastRow = pageRow;
        }
        SDL_UpdateWindowSurface(window);
        next += period;
        std::this_thread::sleep_until(next);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
