// Windows: names in UTF-8 everywhere in the program, wide at the system's
// calls, and the system's errors as the errno numbers the rest expects.
#pragma once

#ifdef _WIN32
#include <string>
#include <string_view>

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The errno number for a Windows error code (GetLastError): a missing file or
// directory is ENOENT, a taken name EEXIST, a full disk ENOSPC, a file in use
// or forbidden EACCES.
int ErrnoOfWindowsError(unsigned long error);
#endif
