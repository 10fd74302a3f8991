// A stand-in for the level tool, put beside the test programs under the
// tool's own name, so that the editor's F6 starts it first: while the file
// that ZELVANOR_HELD_GATE names is missing it waits (ten minutes at most),
// then it runs the real tool with the same arguments. Without the variable
// it runs the tool at once. The checker's test holds the verdict back this
// way until the editor has done what it must do while the checker plays,
// however fast the tool is.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

int main(int, char** argv) {
    const char* gate = std::getenv("ZELVANOR_HELD_GATE");
    for (int i = 0; gate && *gate && i < 6000; ++i) {
        if (FILE* open = std::fopen(gate, "rb")) {
            std::fclose(open);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    argv[0] = const_cast<char*>(ZELVANOR_LEVELS_PROGRAM);
#ifdef _WIN32
    // The arguments hold no spaces (a command word and a level in hexadecimal).
    return static_cast<int>(_spawnv(_P_WAIT, ZELVANOR_LEVELS_PROGRAM, argv));
#else
    execv(ZELVANOR_LEVELS_PROGRAM, argv);
    std::perror(ZELVANOR_LEVELS_PROGRAM);
    return 127;
#endif
}
