// Files of fixed-size records on the disk, failing with the DOS I/O result
// numbers. A created file is written aside and put in place at its close, so
// that a failed or interrupted save never leaves a broken file under its name.
// What the system does its own way is in dos_files_posix.cpp and
// dos_files_win32.cpp.
#include "platform/disk/dos_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/disk/disk_system.h"
#include "platform/files/save_whole.h"
#include "platform/host_calls.h"
#include "platform/platform.h"

namespace {

// An open file. DosFile::handle holds its number, not a pointer, so a file
// variable left behind by a program that was ended (its entry removed here)
// reads as "not open" instead of pointing at freed memory.
struct OpenFile {
    std::FILE* stream = nullptr;
    FileMode mode = ModeRead;
    bool writeFailed = false;  // a write failed: the close must not put the file in place
    WholeSave save;            // a created file: written aside, put in place at the close
};

std::map<uintptr_t, OpenFile> openFiles;
uintptr_t nextFileNumber = 1;

void Fail(uint16_t number, const char* operation, std::string_view name) {
    FileFailed(number, operation, name);
}

OpenFile* Lookup(const DosFile& file) {
    auto it = openFiles.find(reinterpret_cast<uintptr_t>(file.handle));
    return it == openFiles.end() ? nullptr : &it->second;
}

std::string DirectoryOf(const std::string& name) {
#ifdef _WIN32
    auto slash = name.find_last_of("/\\");
#else
    auto slash = name.rfind('/');
#endif
    if (slash == std::string::npos) return ".";
    if (slash == 0) return name.substr(0, 1);
    return name.substr(0, slash);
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

// The file variable of an open or a create, before anything is asked of the disk.
void Start(DosFile& file, std::string_view name, uint16_t recordSize, FileMode mode) {
    file.handle = nullptr;
    file.recordSize = recordSize == 0 ? 1 : recordSize;
    file.writing = mode != ModeRead;
    file.mode = mode;
    file.name = std::string(name);
    file.tempName.clear();
}

// The DOS number of a failed save: a failed write is a write fault; a file
// that cannot be made or named gets the number of a failed create.
void FailSave(const SaveFailure& failure, const std::string& name) {
    if (failure.stage == SaveWriting) {
        Fail(IoWriteError, "writing", name);
    } else {
        Fail(OpenError(failure.error, name), "creating", name);
    }
}

// Makes the written file durable, then gives it its real name (or copies it
// over the file, for a rewrite in place).
bool PutInPlace(OpenFile& entry, const DosFile& file) {
    if (entry.writeFailed || std::fflush(entry.stream) != 0) entry.save.writeError = EIO;
    SaveFailure failure;
    const bool ok = SaveEnd(entry.save, failure);
    if (!ok) FailSave(failure, file.name);
    std::fclose(entry.stream);
    entry.stream = nullptr;
    return ok;
}

}  // namespace

void CreateOnDisk(DosFile& file, std::string_view name, uint16_t recordSize, FileMode mode) {
    bool atExitSet = false;
    if (!atExitSet) {
        std::atexit(DiscardAtExit);
        atExitSet = true;
    }
    Start(file, name, recordSize, mode);

    OpenFile entry;
    entry.mode = mode;
    SaveFailure failure;
    if (!SaveBegin(entry.save, file.name, mode == ModeCreate ? SaveReplacing : SaveExclusive,
                   failure)) {
        FailSave(failure, file.name);
        return;
    }
    // The stream has a descriptor of its own: the save keeps its one, and the
    // lock on the temporary, until the file has its name.
    entry.stream = StreamOfSave(entry.save);
    if (!entry.stream) {
        SaveAbandon(entry.save);
        Fail(IoAccessDenied, "creating", name);
        return;
    }
    file.tempName = entry.save.temp;
    file.handle = reinterpret_cast<void*>(Register(std::move(entry)));
}

void OpenOnDisk(DosFile& file, std::string_view name, uint16_t recordSize) {
    Start(file, name, recordSize, ModeRead);
    int error = 0;
    std::FILE* stream = OpenStreamForReading(file.name, error);
    if (!stream) {
        Fail(OpenError(error, file.name), "opening", name);
        return;
    }
    file.handle = reinterpret_cast<void*>(Register({stream, ModeRead, false, {}}));
}

bool NameTakenOnDisk(std::string_view name) {
    return NameTaken(std::string(name));
}

void ReadBytesOnDisk(DosFile& file, void* buffer, uint16_t count, uint16_t* got) {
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

void ReadOnDisk(DosFile& file, void* record) {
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

void WriteOnDisk(DosFile& file, const void* record) {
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

void SeekOnDisk(DosFile& file, uint32_t record) {
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "seeking in", file.name);
        return;
    }
    const uint64_t offset = uint64_t(record) * file.recordSize;
    if (!SeekStream(entry->stream, offset)) Fail(IoReadError, "seeking in", file.name);
}

uint32_t SizeOnDisk(DosFile& file) {
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "sizing", file.name);
        return 0;
    }
    std::fflush(entry->stream);
    uint64_t size = 0;
    if (!StreamSize(entry->stream, size)) {
        Fail(IoReadError, "sizing", file.name);
        return 0;
    }
    return static_cast<uint32_t>(size / file.recordSize);
}

void CloseOnDisk(DosFile& file) {
    auto it = openFiles.find(reinterpret_cast<uintptr_t>(file.handle));
    if (it == openFiles.end()) {
        Fail(IoFileNotOpen, "closing", file.name);
        return;
    }
    OpenFile& entry = it->second;
    if (entry.mode == ModeRead) {
        std::fclose(entry.stream);
    } else if (PutInPlace(entry, file)) {
        FileSaved(file.name);
    }
    openFiles.erase(it);
    file.handle = nullptr;
    file.tempName.clear();
}

std::string CurrentDirectory() {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) return "?";
    return here.string();
}

void RenameOnDisk(std::string_view from, std::string_view to) {
    const std::string source(from), target(to);
    const int error = RenameNoReplace(source, target);
    if (error == 0) return;
    // A missing directory on either side is "path not found".
    Fail(OpenError(error, NameTaken(source) ? target : source), "renaming", from);
}

void DiscardCreatedFiles() {
    for (auto& [number, entry] : openFiles) {
        if (entry.mode != ModeRead) SaveAbandon(entry.save);
        if (entry.stream) std::fclose(entry.stream);
    }
    openFiles.clear();
}
