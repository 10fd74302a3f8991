// The few POSIX calls the tests use to set their scene, on Windows (put
// before every test source of the Windows build by the build files).
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

inline int mkdir(const char* path, int /*mode*/) {
    return _mkdir(path);
}

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "");
}

// Replaces the template's trailing XXXXXX and makes the directory.
inline char* mkdtemp(char* pattern) {
    std::string text(pattern);
    if (text.size() < 6 || text.compare(text.size() - 6, 6, "XXXXXX") != 0) return nullptr;
    static std::mt19937 draw{std::random_device{}()};
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = text.size() - 6; i < text.size(); ++i) text[i] = letters[draw() % 36];
        if (_mkdir(text.c_str()) == 0) {
            text.copy(pattern, text.size());
            return pattern;
        }
    }
    return nullptr;
}
#endif
