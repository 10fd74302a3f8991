// Files of fixed-size records over the C library, with the DOS I/O result
// numbers, and the run-time error that ends the program on a failed operation.
// A created file is written aside and put in place at its close, so that a
// failed or interrupted save never leaves a broken file under its name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/filecalls.h"
#include "platform/files/save_whole.h"
#include "platform/platform.h"
#include "platform/record/session.h"

namespace {

enum FileMode { ModeRead = 1, ModeCreate = 2, ModeCreateNew = 3 };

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

uint16_t ioResult = 0;
std::string failedOperation;
std::string failedName;
uint16_t operationFailure = 0;  // the failure of the operation under way, for a recording

void Fail(uint16_t number, const char* operation, std::string_view name) {
    ioResult = number;
    operationFailure = number;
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

void Create(DosFile& file, std::string_view name, uint16_t recordSize, FileMode mode) {
    static bool atExitSet = false;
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
    const int descriptor = fcntl(entry.save.descriptor, F_DUPFD_CLOEXEC, 0);
    entry.stream = descriptor < 0 ? nullptr : fdopen(descriptor, "w+b");
    if (!entry.stream) {
        if (descriptor >= 0) close(descriptor);
        SaveAbandon(entry.save);
        Fail(IoAccessDenied, "creating", name);
        return;
    }
    file.tempName = entry.save.temp;
    file.handle = reinterpret_cast<void*>(Register(std::move(entry)));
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

static void OpenOnDisk(DosFile& file, std::string_view name, uint16_t recordSize) {
    Start(file, name, recordSize, ModeRead);
    int descriptor = fileCalls.open(file.name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0) {
        Fail(OpenError(errno, file.name), "opening", name);
        return;
    }
    struct stat info;
    std::FILE* stream = nullptr;
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode) ||
        !(stream = fdopen(descriptor, "rb"))) {
        close(descriptor);
        Fail(IoAccessDenied, "opening", name);
        return;
    }
    file.handle = reinterpret_cast<void*>(Register({stream, ModeRead, false, {}}));
}

static bool NameTakenOnDisk(std::string_view name) {
    struct stat info;
    return lstat(std::string(name).c_str(), &info) == 0;
}

static void ReadBytesOnDisk(DosFile& file, void* buffer, uint16_t count, uint16_t* got) {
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

static void ReadOnDisk(DosFile& file, void* record) {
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

static void WriteOnDisk(DosFile& file, const void* record) {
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

static void SeekOnDisk(DosFile& file, uint32_t record) {
    OpenFile* entry = Lookup(file);
    if (!entry) {
        Fail(IoFileNotOpen, "seeking in", file.name);
        return;
    }
    off_t offset = static_cast<off_t>(record) * file.recordSize;
    if (fseeko(entry->stream, offset, SEEK_SET) != 0) Fail(IoReadError, "seeking in", file.name);
}

static uint32_t SizeOnDisk(DosFile& file) {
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

static void CloseOnDisk(DosFile& file) {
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

// ---------------------------------------------------------------- recorded games
// Every file operation's result is an answer of the machine: kept while a
// game is recorded; while one is replayed the recorded results (and the bytes
// read) are given instead, and nothing is read from or written to the disk.

namespace {

// A replayed operation: the recorded result, failing as the recorded one did.
void Replayed(const Answer& answer, const char* operation, std::string_view name) {
    if (answer.result != IoOk) Fail(answer.result, operation, name);
}

void CreateRecorded(DosFile& file, std::string_view name, uint16_t recordSize, FileMode mode) {
    uint32_t createsNew = mode == ModeCreateNew ? 1 : 0;
    if (IsReplaying()) {
        file = DosFile{};
        file.recordSize = recordSize == 0 ? 1 : recordSize;
        file.writing = true;
        file.mode = mode;
        file.name = std::string(name);
        Replayed(TakeAnswerTo(AnswerFileCreate, createsNew, &name), "creating", name);
        return;
    }
    NoteFileCreated(name);
    operationFailure = IoOk;
    Create(file, name, recordSize, mode);
    PutAnswer(AnswerFileCreate, createsNew, operationFailure, name);
}

// A read: from the disk (kept while recording), or the recorded bytes, which
// must fit the buffer. `how`: 0 a whole record, 1 up to `count` bytes with
// their count given back, 2 `count` bytes where a short read fails.
size_t ReadRecorded(DosFile& file, void* buffer, uint16_t count, uint32_t how) {
    if (IsReplaying()) {
        Answer answer = TakeAnswerTo(AnswerFileRead, how);
        // More than the program asks for would go past its buffer; a whole
        // read that succeeded with fewer would leave part of it unread.
        if (answer.bytes.size() > count ||
            (how != 1 && answer.result == IoOk && answer.bytes.size() != count))
            StopReplay("a read of " + std::to_string(count) + " bytes where the recording holds " +
                       std::to_string(answer.bytes.size()));
        std::memcpy(buffer, answer.bytes.data(), answer.bytes.size());
        Replayed(answer, "reading", file.name);
        return answer.bytes.size();
    }
    operationFailure = IoOk;
    uint16_t got = 0;
    if (how == 0)
        ReadOnDisk(file, buffer);
    else
        ReadBytesOnDisk(file, buffer, count, how == 1 ? &got : nullptr);
    // A read that fails on a short read keeps what it gave only when it gave it all.
    size_t read = how == 1 ? got : operationFailure == IoOk ? count : 0;
    if (IsRecording())
        PutAnswer(AnswerFileRead, how, operationFailure,
                  std::string_view(static_cast<const char*>(buffer), read));
    return read;
}

}  // namespace

void FileOpen(DosFile& file, std::string_view name, uint16_t recordSize) {
    if (IsReplaying()) {
        file = DosFile{};
        file.recordSize = recordSize == 0 ? 1 : recordSize;
        file.mode = ModeRead;
        file.name = std::string(name);
        Replayed(TakeAnswerTo(AnswerFileOpen, 0, &name), "opening", name);
        return;
    }
    if (IsRecording()) NoteDataRead(name);
    operationFailure = IoOk;
    OpenOnDisk(file, name, recordSize);
    PutAnswer(AnswerFileOpen, 0, operationFailure, name);
}

void FileCreate(DosFile& file, std::string_view name, uint16_t recordSize) {
    CreateRecorded(file, name, recordSize, ModeCreate);
}

void FileCreateNew(DosFile& file, std::string_view name, uint16_t recordSize) {
    CreateRecorded(file, name, recordSize, ModeCreateNew);
}

void FileReadBytes(DosFile& file, void* buffer, uint16_t count, uint16_t* got) {
    size_t read = ReadRecorded(file, buffer, count, got ? 1 : 2);
    if (got) *got = static_cast<uint16_t>(read);
}

void FileRead(DosFile& file, void* record) {
    ReadRecorded(file, record, file.recordSize, 0);
}

void FileWrite(DosFile& file, const void* record) {
    if (IsReplaying()) {
        Replayed(TakeAnswer(AnswerFileWrite), "writing", file.name);
        return;
    }
    operationFailure = IoOk;
    WriteOnDisk(file, record);
    PutAnswer(AnswerFileWrite, 0, operationFailure);
}

void FileSeek(DosFile& file, uint32_t record) {
    if (IsReplaying()) {
        Replayed(TakeAnswerTo(AnswerFileSeek, record), "seeking in", file.name);
        return;
    }
    operationFailure = IoOk;
    SeekOnDisk(file, record);
    PutAnswer(AnswerFileSeek, record, operationFailure);
}

uint32_t FileSize(DosFile& file) {
    if (IsReplaying()) {
        Answer answer = TakeAnswer(AnswerFileSize);
        Replayed(answer, "sizing", file.name);
        return answer.value;
    }
    operationFailure = IoOk;
    uint32_t size = SizeOnDisk(file);
    PutAnswer(AnswerFileSize, size, operationFailure);
    return size;
}

void FileClose(DosFile& file) {
    if (IsReplaying()) {
        Replayed(TakeAnswer(AnswerFileClose), "closing", file.name);
        file.handle = nullptr;
        file.tempName.clear();
        return;
    }
    operationFailure = IoOk;
    CloseOnDisk(file);
    PutAnswer(AnswerFileClose, 0, operationFailure);
}

std::string CurrentDirectory() {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr) return "?";
    return buffer;
}

static void RenameOnDisk(std::string_view from, std::string_view to) {
    const std::string source(from), target(to);
    if (fileCalls.renameNoReplace(source.c_str(), target.c_str()) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system (or a C library) that cannot refuse to replace: look first.
        struct stat info;
        if (lstat(target.c_str(), &info) == 0) {
            Fail(IoFileExists, "renaming", from);
            return;
        }
        if (rename(source.c_str(), target.c_str()) == 0) return;
        error = errno;
    }
    // A missing directory on either side is "path not found".
    struct stat info;
    const bool sourceThere = lstat(source.c_str(), &info) == 0;
    Fail(OpenError(error, sourceThere ? target : source), "renaming", from);
}

// A rename and a look at a name are answers of the machine too: a replay
// gives the recorded ones and never renames the player's files.
void FileRename(std::string_view from, std::string_view to) {
    std::string names(from);
    names.push_back('\0');
    names.append(to);
    if (IsReplaying()) {
        const std::string_view asked(names);
        Replayed(TakeAnswerTo(AnswerFileRename, 0, &asked), "renaming", from);
        return;
    }
    operationFailure = IoOk;
    RenameOnDisk(from, to);
    PutAnswer(AnswerFileRename, 0, operationFailure, names);
}

bool FileNameTaken(std::string_view name) {
    if (IsReplaying()) return TakeAnswerTo(AnswerNameTaken, 0, &name).result != 0;
    const bool taken = NameTakenOnDisk(name);
    PutAnswer(AnswerNameTaken, 0, taken ? 1 : 0, name);
    return taken;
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
        if (entry.mode != ModeRead) SaveAbandon(entry.save);
        if (entry.stream) std::fclose(entry.stream);
    }
    openFiles.clear();
}
