// The disk's files on a POSIX system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/disk/disk_system.h"
#include "platform/filecalls.h"

std::FILE* OpenStreamForReading(const std::string& name, int& error) {
    const int descriptor = fileCalls.open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0) {
        error = errno;
        return nullptr;
    }
    struct stat info;
    std::FILE* stream = nullptr;
    // POSIX lets a directory be opened read-only, so it has to be turned away here. fdopen comes
    // last: whenever this branch is taken no stream owns the descriptor, and it must be closed by
    // hand.
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) ||
        !(stream = fdopen(descriptor, "rb"))) {
        close(descriptor);
        error = EACCES;
        return nullptr;
    }
    return stream;
}

std::FILE* StreamOfSave(const WholeSave& save) {
    // The duplicate shares its file offset with the save's descriptor, yet fclose on the stream
    // leaves that one open. Unlike fopen, fdopen with "w+b" truncates nothing.
    const int descriptor = fcntl(save.descriptor, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = descriptor < 0 ? nullptr : fdopen(descriptor, "w+b");
    if (!stream && descriptor >= 0) close(descriptor);
    return stream;
}

bool SeekStream(std::FILE* stream, uint64_t offset) {
    return fseeko(stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool StreamSize(std::FILE* stream, uint64_t& size) {
    struct stat info;
    // Bytes still in the stream's buffer are not counted, which is why SizeOnDisk flushes first.
    if (fstat(fileno(stream), &info) != 0) return false;
    size = uint64_t(info.st_size);
    return true;
}

bool NameTaken(const std::string& name) {
    struct stat info;
    return lstat(name.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    // stat follows links, so a link to a directory counts as one.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (fileCalls.renameNoReplace(from.c_str(), to.c_str()) == 0) return 0;
    const int error = errno;
    // Other errors are final: EEXIST, for one, goes straight back and OpenError makes it
    // IoFileExists.
    if (error != EINVAL && error != ENOSYS) return error;
    // A file system (or a C library) that cannot refuse to replace: look first.
    if (NameTaken(to)) return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
