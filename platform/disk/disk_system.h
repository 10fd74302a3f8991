// What the disk's files (dos_files.cpp) ask of the system, one side each for
// POSIX and Windows. Failures come back as errno numbers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files/save_whole.h"

// A file opened for reading only, or null with `error` set (EACCES for a directory).
std::FILE* OpenStreamForReading(const std::string& name, int& error);
// A stream of its own on the file a save writes, at the same position; null
// when none can be made.
std::FILE* StreamOfSave(const WholeSave& save);
bool SeekStream(std::FILE* stream, uint64_t offset);
bool StreamSize(std::FILE* stream, uint64_t& size);
// Something of that name, even a dangling link.
bool NameTaken(const std::string& name);
bool IsDirectory(const std::string& path);
// Renames without ever replacing `to`: 0, or the errno (EEXIST when `to` is taken).
int RenameNoReplace(const std::string& from, const std::string& to);
