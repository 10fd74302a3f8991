// Files of fixed-size records over the C library, with the DOS I/O result
// numbers, and the run-time error that ends the program on a failed operation.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"

namespace {

enum FileMode { ModeRead = 1, ModeCreate = 2, ModeCreateNew = 3 };

// An open file. DosFile::handle holds its number, not a pointer, so a file
// variable left behind by a program that was ended (its entry removed here)
// reads as "not open" instead of pointing at freed memory.
struct OpenFile {
    std::FILE* stream = nullptr;
    FileMode mode = ModeRead;
    bool writeFailed = false;  // a write failed: the close must not put the file in place
    std::string tempName;
};

std::map<uintptr_t, OpenFile> openFiles;
uintptr_t nextFileNumber = 1;

uint16_t ioResult = 0;
std::string failedOperation;
std::string failedName;

void Fail(uint16_t number, const char* operation, std::string_view name) {
    ioResult = number;
    failedOperation = operation;
    failedName = name;
}

OpenFile* Lookup(const DosFile& file) {
    auto it = openFiles.find(reinterpret_cast<uintptr_t>(file.handle));
    return it == openFiles.end() ? nullptr : &it->second;
}

std::string DirectoryOf(const std::string& name) {
    auto slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The DOS number for a failed open or create: a missing directory is "path
// not found", a missing file in an existing directory "file not found".
uint16_t OpenError(int error, const std::string& name) {
    switch (error) {
        case ENOENT:
            return IsDirectory(DirectoryOf(name)) ? IoFileNotFound : IoPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
            return IoPathNotFound;
        case EEXIST:
            return IoFileExists;
        default:
            return IoAccessDenied;
    }
}

uintptr_t Register(OpenFile entry) {
    uintptr_t number = nextFileNumber++;
    openFiles.emplace(number, std::move(entry));
    return number;
}

void DiscardAtExit() {
    DiscardCreatedFiles();
}

void Create(DosFile& file, std::string_view name, uint16_t recordSize, FileMode mode) {
    static bool atExitSet = false;
    if (!atExitSet) {
        std::atexit(DiscardAtExit);
        atExitSet = true;
    }
    file.handle = nullptr;
    file.recordSize = recordSize == 0 ? 1 : recordSize;
    file.writing = true;
    file.mode = mode;
    file.name = std::string(name);
    // The temporary lives in the target's directory, so the final rename or
    // link stays within one file system and is atomic.
    std::string pattern = file.name + ".XXXXXX";
    int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        Fail(OpenError(errno, file.name), "creating", name);
        file.tempName.clear();
        return;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    std::FILE* stream = fdopen(descriptor, "wb");
    if (!stream) {
        close(descriptor);
        unlink(pattern.c_str());
        Fail(IoAccessDenied, "creating", name);
        return;
    }
    file.tempName = pattern;
    file.handle = reinterpret_cast<void*>(Register({stream, mode, false, pattern}));
}

// Makes the written temporary file durable, then gives it its real name.
bool PutInPlace(OpenFile& entry, const DosFile& file) {
    bool ok = !entry.writeFailed;
    ok = std::fflush(entry.stream) == 0 && ok;
    ok = fsync(fileno(entry.stream)) == 0 && ok;
    ok = std::fclose(entry.stream) == 0 && ok;
    entry.stream = nullptr;
    if (!ok) {
        unlink(entry.tempName.c_str());
        Fail(IoWriteError, "writing", file.name);
        return false;
    }
    if (entry.mode == ModeCreate) {
        if (rename(entry.tempName.c_str(), file.name.c_str()) != 0) {
            Fail(OpenError(errno, file.name), "creating", file.name);
            unlink(entry.tempName.c_str());
            return false;
        }
    } else {
        // link fails when the name appeared since the create: nothing is overwritten.
        int linked = link(entry.tempName.c_str(), file.name.c_str());
        int error = errno;
        unlink(entry.tempName.c_str());
        if (linked != 0) {
            Fail(OpenError(error, file.name), "creating", file.name);
            return false;
        }
    }
    int directory = open(DirectoryOf(file.name).c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

}  // namespace

void FileOpen(DosFile& file, std::string_view name, uint16_t recordSize) {
    file.handle = nullptr;
    file.recordSize = recordSize == 0 ? 1 : recordSize;
    file.writing = false;
    file.mode = ModeRead;
    file.name = std::string(name);
    file.tempName.clear();
    std::FILE* stream = std::fopen(file.name.c_str(), "rb");
    if (!stream) {
        Fail(OpenError(errno, file.name), "opening", name);
        return;
    }
    struct stat info;
    if (fstat(fileno(stream), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        Fail(IoAccessDenied, "opening", name);
        return;
    }
    file.handle = reinterpret_cast<void*>(Register({stream, ModeRead, false, {}}));
}

void FileCreate(DosFile& file, std::string_view name, uint16_t recordSize) {
    Create(file, name, recordSize, ModeCreate);
}

void FileCreateNew(DosFile& file, std::string_view name, uint16_t recordSize) {
    Create(file, name, recordSize, ModeCreateNew);
}

void FileReadBytes(DosFile& file, void* buffer, uint16_t count, uint16_t* got) {
    if (got) *got = 0;
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "reading", file.name);
        return;
    }
    if (entry->mode != ModeRead) {
        Fail(IoReadError, "reading", file.name);
        return;
    }
    size_t read = std::fread(buffer, 1, count, entry->stream);
    if (got) *got = static_cast<uint16_t>(read);
    if (std::ferror(entry->stream) || (!got && read < count)) {
        std::clearerr(entry->stream);
        Fail(IoReadError, "reading", file.name);
    }
}

void FileRead(DosFile& file, void* record) {
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "reading", file.name);
        return;
    }
    if (entry->mode != ModeRead ||
        std::fread(record, 1, file.recordSize, entry->stream) != file.recordSize) {
        std::clearerr(entry->stream);
        Fail(IoReadError, "reading", file.name);
    }
}

void FileWrite(DosFile& file, const void* record) {
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "writing", file.name);
        return;
    }
    if (entry->mode == ModeRead ||
        std::fwrite(record, 1, file.recordSize, entry->stream) != file.recordSize) {
        entry->writeFailed = entry->mode != ModeRead;
        Fail(IoWriteError, "writing", file.name);
    }
}

void FileSeek(DosFile& file, uint32_t record) {
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "seeking in", file.name);
        return;
    }
    off_t offset = static_cast<off_t>(record) * file.recordSize;
    if (fseeko(entry->stream, offset, SEEK_SET) != 0) Fail(IoReadError, "seeking in", file.name);
}

uint32_t FileSize(DosFile& file) {
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "sizing", file.name);
        return 0;
    }
    std::fflush(entry->stream);
    struct stat info;
    if (fstat(fileno(entry->stream), &info) != 0) {
        Fail(IoReadError, "sizing", file.name);
        return 0;
    }
    return static_cast<uint32_t>(info.st_size / file.recordSize);
}

void FileClose(DosFile& file) {
    auto it = openFiles.find(reinterpret_cast<uintptr_t>(file.handle));
    if (it == openFiles.end()) {
        Fail(IoFileNotOpen, "closing", file.name);
        return;
    }
    OpenFile& entry = it->second;
    if (entry.mode == ModeRead) {
        std::fclose(entry.stream);
    } else {
        PutInPlace(entry, file);
    }
    openFiles.erase(it);
    file.handle = nullptr;
    file.tempName.clear();
}

std::string CurrentDirectory() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "?";
    return buffer;
}

uint16_t TakeIoResult() {
    uint16_t result = ioResult;
    ioResult = IoOk;
    return result;
}

void IoCheck() {
    if (ioResult == IoOk) return;
    uint16_t number = ioResult;
    std::string line = "zelvanor: error " + std::to_string(number) + " " + failedOperation + " \"" +
                       failedName + "\"";
    ioResult = IoOk;
    PlatformError(line);
    EndProgram(number);
}

void DiscardCreatedFiles() {
    for (auto& [number, entry] : openFiles) {
        if (entry.stream) std::fclose(entry.stream);
        if (entry.mode != ModeRead) unlink(entry.tempName.c_str());
    }
    openFiles.clear();
}
