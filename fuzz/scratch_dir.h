// A private scratch directory, made the current directory once, for targets
// whose programs read and write fixed names (niveaux/, zelvanor.top). It lives
// in memory when /dev/shm is there, so the writers' syncs cost nothing.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/check.h"

inline void EnterScratchDir() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    std::string base = std::filesystem::is_directory("/dev/shm")
                           ? "/dev/shm"
                           : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/zelvanor-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
    FUZZ_CHECK(chdir(pattern.c_str()) == 0, "cannot enter %s", pattern.c_str());
    static const std::string made = pattern;
    // Removed at the end of a replay or of a fuzzing run that ends normally.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
}
