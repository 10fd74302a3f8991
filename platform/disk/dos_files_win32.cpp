// The disk's files on Windows, through the wide calls: a name is UTF-8 in the
// program and wide at the system.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "platform/disk/disk_system.h"
#include "platform/files/wide.h"

namespace {

std::FILE* StreamOfHandle(HANDLE file, int flags, const char* mode) {
    const int descriptor = _open_osfhandle(intptr_t(file), flags | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, mode);
    if (!stream) _close(descriptor);
    return stream;
}

}  // namespace

std::FILE* OpenStreamForReading(const std::string& name, int& error) {
    // Others may read, write, rename or remove it meanwhile, as on POSIX; a
    // directory cannot be opened this way and is refused with EACCES.
    HANDLE file = CreateFileW(Wide(name).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = ErrnoOfWindowsError(GetLastError());
        return nullptr;
    }
    std::FILE* stream = StreamOfHandle(file, _O_RDONLY, "rb");
    if (!stream) error = EACCES;
    return stream;
}

std::FILE* StreamOfSave(const WholeSave& save) {
    HANDLE own = reinterpret_cast<HANDLE>(_get_osfhandle(save.descriptor));
    HANDLE copy = nullptr;
    if (own == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return StreamOfHandle(copy, _O_RDWR, "w+b");
}

bool SeekStream(std::FILE* stream, uint64_t offset) {
    return _fseeki64(stream, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool StreamSize(std::FILE* stream, uint64_t& size) {
    const __int64 length = _filelengthi64(_fileno(stream));
    if (length < 0) return false;
    size = uint64_t(length);
    return true;
}

bool NameTaken(const std::string& name) {
    return GetFileAttributesW(Wide(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
    if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0)) return 0;
    return ErrnoOfWindowsError(GetLastError());
}
