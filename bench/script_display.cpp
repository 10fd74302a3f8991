// The drawing layer's speed: the picture loader against SDL2_image's, whole
// page copies against memcpy, and brick-sized block copies.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/pages.h"
#include "display/pcx.h"

namespace {

// A background-like picture: a sky of horizontal bands (long runs), hills of
// a few colours, and a textured ground (short runs and single pixels).
std::vector<uint8_t> TypicalPicture() {
    std::vector<uint8_t> pixels(PageSize);
    // The fixed seed gives the same ground at every run, so separate runs time the same bytes.
    uint32_t state = 2024;
    for (int y = 0; y < PageHeight; ++y)
        for (int x = 0; x < PageWidth; ++x) {
            // The step wraps modulo 2^32. The ground takes bits 24 and up because the low bits of
            // such a generator repeat after short cycles.
            state = state * 1664525 + 1013904223;
            // The hill line stays between rows 80 and 120, well above the ground at row 150. Sky
            // colours are thus 0 to 14, hills 40 to 45, and the ground 100 to 107 or 200 to 207;
            // the last group costs two bytes a pixel even when it stands alone.
            const int hill = 100 + static_cast<int>(20 * std::sin(x / 25.0));
            uint8_t colour;
            if (y < hill)
                colour = static_cast<uint8_t>(y / 8);
            else if (y < 150)
                colour = static_cast<uint8_t>(40 + (x / 16 + y / 10) % 6);
            else
                colour =
                    static_cast<uint8_t>(100 + ((state >> 24) & 7) + ((state >> 28) & 1) * 100);
            pixels[x + PageWidth * y] = colour;
        }
    return pixels;
}

// The file as picture programs write it: runs cut at each row's end.
std::vector<uint8_t> EncodePcx(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> file(128, 0);
    file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8;
    // Two-byte numbers go low byte first: 319, the last column and not the width, becomes 63 and
    // 1. The last row, 199, fits in one byte, so its high byte keeps the header's zero.
    file[8] = 319 & 0xFF, file[9] = 319 >> 8, file[10] = 199;
    file[65] = 1, file[66] = 320 & 0xFF, file[67] = 320 >> 8, file[68] = 1;
    for (int y = 0; y < PageHeight; ++y) {
        const uint8_t* row = pixels.data() + PageWidth * y;
        for (int x = 0; x < PageWidth;) {
            // The count has six bits, hence the limit of 63. A row of 320 equal pixels becomes
            // five runs of 63 and one of 5, 12 bytes in all.
            int run = 1;
            while (x + run < PageWidth && run < 63 && row[x + run] == row[x]) ++run;
            // A byte from 192 up is read as a count, so a lone pixel of colour 200 must be written
            // as 193, 200, while a lone 100 is written as itself.
            if (run > 1 || row[x] >= 192) file.push_back(static_cast<uint8_t>(192 + run));
            file.push_back(row[x]);
            x += run;
        }
    }
    file.push_back(12);
    for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i));
    return file;
}

struct PictureFile {
    std::vector<uint8_t> bytes;
    std::string path;
    PictureFile() : bytes(EncodePcx(TypicalPicture())) {
        // ZELVANOR_BENCH_PICTURE names a PCX file to load instead, such as
        // one of the shipped pictures.
        if (const char* given = std::getenv("ZELVANOR_BENCH_PICTURE"); given && *given) {
            std::FILE* file = std::fopen(given, "rb");
            if (!file) {
                std::perror(given);
                std::exit(1);
            }
            // fread fills elements that already exist, so the buffer gets its full size first and
            // is then cut to the count read; at most 1 MiB is taken.
            bytes.assign(1 << 20, 0);
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
            std::fclose(file);
        }
        // mkstemp writes the final name over the X's, so this must be a writable array, and the
        // path is taken from it afterwards.
        char pattern[] = "/tmp/zelvanor-bench-XXXXXX";
        int descriptor = mkstemp(pattern);
        path = pattern;
        if (descriptor < 0 ||
            write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::perror("bench picture");
        close(descriptor);
    }
    ~PictureFile() { unlink(path.c_str()); }
};

// Built on the first call and destroyed at program exit, so the temporary file outlives every
// load. The benchmarks call this before their loops, which keeps the encoding out of the timing.
PictureFile& Picture() {
    static PictureFile picture;
    return picture;
}

// The library may enter a benchmark function several times while it settles the iteration count;
// the flag keeps the set-up to one run for all of them.
void Video() {
    static bool open = false;
    if (!open) OpenVideo();
    open = true;
}

void BM_LoadPcx(benchmark::State& state) {
    Video();
    const std::string& path = Picture().path;
    for (auto _ : state) {
        LoadPcx(path, 3, 40, 216);
        benchmark::DoNotOptimize(PageMemory(3)[63999]);
    }
    state.SetLabel(std::to_string(Picture().bytes.size()) + " bytes");
}
BENCHMARK(BM_LoadPcx);

void BM_SdlImageLoadPcx(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Picture().bytes;
    for (auto _ : state) {
        // The stream reads from memory, whereas LoadPcx is given a path. The 1 passed to
        // IMG_Load_RW makes it close the stream, on failure too, so a new one is needed at each
        // pass.
        SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* surface = IMG_Load_RW(stream, 1);
        if (!surface) {
            state.SkipWithError(IMG_GetError());
            break;
        }
        benchmark::DoNotOptimize(surface->pixels);
        SDL_FreeSurface(surface);
    }
}
BENCHMARK(BM_SdlImageLoadPcx);

void BM_CopyPage(benchmark::State& state) {
    Video();
    for (auto _ : state) {
        CopyPage(1, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyPage);

void BM_Memcpy64000(benchmark::State& state) {
    std::vector<uint8_t> from(PageSize, 1), to(PageSize);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), PageSize);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy64000);

void BM_CopyBlockBrick(benchmark::State& state) {
    Video();
    const bool opaque = state.range(0) != 0;
    // Columns 0 and 19 of the brick stay 0, so the transparent copy skips 20 of its 200 pixels.
    std::memset(PageMemory(2), 0, PageSize);
    for (int y = 0; y < 10; ++y)
        for (int x = 1; x < 19; ++x) PageMemory(2)[x + PageWidth * y] = static_cast<uint8_t>(x);
    int16_t x = 0;
    for (auto _ : state) {
        CopyBlock(20, 10, 2, 0, 0, 1, x, 50, opaque);
        // The target column runs 0, 20, up to 280 and then back to 0, so the block ends at column
        // 300 at most and is never clipped.
        x = static_cast<int16_t>((x + 20) % 300);
        benchmark::ClobberMemory();
    }
    state.SetLabel(opaque ? "opaque" : "transparent");
}
BENCHMARK(BM_CopyBlockBrick)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
