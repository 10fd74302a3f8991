// A file in memory under a name the programs can open, for targets whose
// reader takes a file name: the input's bytes, with no disk in between.
#pragma once

#ifndef _WIN32
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/check.h"

#ifdef _WIN32
// Windows has no file in memory: one scratch file in the temporary directory.
#include <filesystem>

inline const std::string& MemoryFile(const uint8_t* data, size_t size) {
    static const std::string name =
        (std::filesystem::temp_directory_path() / "zelvanor-fuzz-input.bin").string();
    std::FILE* file = std::fopen(name.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "cannot write %s", name.c_str());
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write %s",
               name.c_str());
    std::fclose(file);
    return name;
}
#else

// Puts the bytes in the one memory file and returns its name.
inline const std::string& MemoryFile(const uint8_t* data, size_t size) {
    static int descriptor = -1;
    static std::string name;
    if (descriptor < 0) {
        descriptor = memfd_create("fuzz-input", 0);
        FUZZ_CHECK(descriptor >= 0, "memfd_create failed");
        name = "/proc/self/fd/" + std::to_string(descriptor);
    }
    FUZZ_CHECK(ftruncate(descriptor, 0) == 0, "ftruncate failed");
    FUZZ_CHECK(size == 0 || pwrite(descriptor, data, size, 0) == ssize_t(size), "pwrite failed");
    return name;
}
#endif
