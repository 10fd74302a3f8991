// What waiting for a click costs: opens the window, waits for the left button
// as every click wait of the game does, then prints the processor time spent
// per second of waiting. Run by bench/wait_cpu.sh under Xvfb.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "platform/platform.h"
#include "platform/run.h"

namespace {
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

namespace {
void Body() {
    MouseReset();
    SetGraphicsMode();
    for (int i = 0; i < 64000; ++i) ScreenMemory()[i] = static_cast<uint8_t>(i / 320);
    for (int i = 0; i < 256; ++i)
        SetDacEntry(static_cast<uint8_t>(i), i >> 2, i >> 2, 63 - (i >> 2));
    PaceFrame();
    double cpuBefore = CpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    WaitUntilButtons(ButtonsLeft);
    double cpu = CpuSeconds() - cpuBefore;
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    std::printf("waited %.2f s, cpu %.4f s: %.4f cpu seconds per wall second\n", wall.count(), cpu,
                cpu / wall.count());
    std::fflush(stdout);
    SetTextMode();
    EndProgram(0);
}
}  // namespace

int main(int argc, char** argv) {
    return RunProgram(argc, argv, {"zelvanor-wait", Body});
}
