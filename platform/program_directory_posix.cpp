/*
 * Reads the /proc/self/exe link for the running binary's path; an error gives an empty path.
 */
#include <system_error>

#include "platform/program_directory.h"

std::filesystem::path ProgramDirectory() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : program.parent_path();
}
