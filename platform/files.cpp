// Files of fixed-size records over the C library, with the DOS I/O result
// numbers, and the run-time error that ends the program on a failed operation.
// A created file is written aside and put in place at its close, so that a
// failed or interrupted save never leaves a broken file under its name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/filecalls.h"
#include "platform/platform.h"
#include "platform/record/session.h"

FileCalls SystemFileCalls() {
    return {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
            return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
            // A C library without the call (the browser build's): PlaceNew
            // goes on to its other ways.
            (void)from, (void)to;
            errno = ENOSYS;
            return -1;
#endif
        },
        [](const char* from, const char* to) { return ::link(from, to); },
        [](const char* from, const char* to) { return ::rename(from, to); },
        [](int descriptor, uid_t owner, gid_t group) { return ::fchown(descriptor, owner, group); },
    };
}

FileCalls fileCalls = SystemFileCalls();

namespace {

enum FileMode { ModeRead = 1, ModeCreate = 2, ModeCreateNew = 3 };

// An open file. DosFile::handle holds its number, not a pointer, so a file
// variable left behind by a program that was ended (its entry removed here)
// reads as "not open" instead of pointing at freed memory.
struct OpenFile {
    std::FILE* stream = nullptr;
    FileMode mode = ModeRead;
    bool writeFailed = false;  // a write failed: the close must not put the file in place
    std::string tempName;      // the file being written, beside its target; empty for in place
    std::string target;        // where it goes: the name, or the file a link names
    int inPlace = -1;          // the target, open for a rewrite in place (the stream is in memory)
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

// The file a chain of symbolic links ends at (the name itself when it is no
// link), so that a save replaces the file and leaves the links as they are.
// Empty, with errno set, when the chain does not end.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char to[PATH_MAX];
        ssize_t length = readlink(path.c_str(), to, sizeof to);
        if (length <= 0 || size_t(length) == sizeof to) return path;
        std::string next(to, size_t(length));
        path = next[0] == '/' ? next : DirectoryOf(path) + "/" + next;
    }
    errno = ELOOP;
    return {};
}

// Temporary files are named "<target>.saving-<process>-<n>" and locked while
// they are written. One that nobody holds was left by a save that was killed:
// the next save of the same file removes it.
std::string TempPrefix(const std::string& target) {
    auto slash = target.rfind('/');
    return target.substr(slash == std::string::npos ? 0 : slash + 1) + ".saving-";
}

void RemoveLeftovers(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    const std::string prefix = TempPrefix(target);
    DIR* listing = opendir(directory.c_str());
    if (!listing) return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.empty() || rest.find_first_not_of("0123456789-") != std::string::npos) continue;
        const std::string path =
            target.find('/') == std::string::npos ? name : directory + "/" + name;
        int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat held, named;
        // The name must still be the file that was locked: a save that has
        // just taken the name over holds its own lock.
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, &held) == 0 &&
            lstat(path.c_str(), &named) == 0 && S_ISREG(held.st_mode) &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            unlink(path.c_str());
        close(descriptor);
    }
    closedir(listing);
}

// Creates and locks a new temporary file beside `target`; -1 with errno set
// when the directory takes none.
int CreateTemp(const std::string& target, std::string& tempName) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = target + ".saving-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int descriptor = fileCalls.open(tempName.c_str(),
                                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Where the file system has no locks the file goes unlocked; the next
        // save cannot lock it either, so it is never taken for a leftover.
        flock(descriptor, LOCK_EX);
        struct stat info;
        if (fstat(descriptor, &info) == 0 && info.st_nlink == 0) {
            // Another save took it for a leftover between the create and the lock.
            close(descriptor);
            continue;
        }
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// The target opened for a rewrite in place: a regular file that can be written.
int OpenInPlace(const std::string& target) {
    int descriptor =
        fileCalls.open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Copies the whole of `from` over the start of `to` and cuts `to` there.
bool CopyInto(int from, int to) {
    char buffer[8192];
    off_t offset = 0;
    for (;;) {
        ssize_t got = pread(from, buffer, sizeof buffer, offset);
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = pwrite(to, buffer + done, size_t(got - done), offset + done);
            if (put <= 0) return false;
            done += put;
        }
        offset += got;
    }
    return ftruncate(to, offset) == 0 && fsync(to) == 0;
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
    file.tempName.clear();

    OpenFile entry;
    entry.mode = mode;
    // A new file must not exist at all, not even as a link; a replaced file
    // that is a link stays one, and the file it names is replaced.
    entry.target = mode == ModeCreate ? FollowLinks(file.name) : file.name;
    if (entry.target.empty()) {
        Fail(OpenError(errno, file.name), "creating", name);
        return;
    }
    RemoveLeftovers(entry.target);

    // The temporary lives in the target's directory, so the final rename or
    // link stays within one file system and is atomic.
    int descriptor = CreateTemp(entry.target, entry.tempName);
    const int tempError = errno;
    struct stat old;
    const bool replacing =
        mode == ModeCreate && stat(entry.target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (descriptor >= 0 && replacing) {
        // The new file takes the old one's owner and permission bits. Where the
        // owner cannot be kept, or other names share the old file, it is
        // rewritten in place instead, as a plain rewrite would.
        struct stat made {};
        bool ownerKept = fstat(descriptor, &made) == 0;
        if (ownerKept && (made.st_uid != old.st_uid || made.st_gid != old.st_gid))
            ownerKept = fileCalls.fchown(descriptor, old.st_uid, old.st_gid) == 0;
        // After the owner: a change of owner clears the set-user-ID bit. A
        // file system with one mode for all files (vfat) refuses the change
        // but already gives the old bits.
        const bool bitsKept = fchmod(descriptor, old.st_mode & 07777) == 0 ||
                              (made.st_mode & 07777) == (old.st_mode & 07777);
        if (!ownerKept || !bitsKept || old.st_nlink > 1) {
            int inPlace = OpenInPlace(entry.target);
            if (inPlace >= 0) {
                close(descriptor);
                unlink(entry.tempName.c_str());
                descriptor = -1;
                entry.inPlace = inPlace;
            }
        }
    } else if (descriptor >= 0) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
    } else if (replacing && tempError != ENOENT && tempError != ENOTDIR) {
        // The directory takes no new file but the file itself can be written.
        entry.inPlace = OpenInPlace(entry.target);
    }
    if (descriptor < 0 && entry.inPlace < 0) {
        Fail(OpenError(tempError, file.name), "creating", name);
        return;
    }
    if (entry.inPlace >= 0) {
        // Written in memory and copied over the file at the close.
        entry.tempName.clear();
#ifdef __EMSCRIPTEN__
        // Emscripten's C library declares memfd_create but has none; its
        // file system always takes a new file, so this way is never needed there.
        descriptor = -1;
#else
        descriptor = memfd_create("zelvanor-save", MFD_CLOEXEC);
#endif
        if (descriptor < 0) {
            close(entry.inPlace);
            Fail(IoAccessDenied, "creating", name);
            return;
        }
    }
    entry.stream = fdopen(descriptor, "w+b");
    if (!entry.stream) {
        close(descriptor);
        if (!entry.tempName.empty()) unlink(entry.tempName.c_str());
        if (entry.inPlace >= 0) close(entry.inPlace);
        Fail(IoAccessDenied, "creating", name);
        return;
    }
    file.tempName = entry.tempName;
    file.handle = reinterpret_cast<void*>(Register(std::move(entry)));
}

// Puts a new file under its name without ever replacing a file there. The
// exclusive rename and the hard link both keep the name empty until the file
// is whole; where the file system has neither (vfat, exFAT, many FUSE and SMB
// mounts) the file is written under its name directly, still only if the name
// is free, and removed again if the writing fails.
bool PlaceNew(OpenFile& entry, const std::string& name) {
    const char* temp = entry.tempName.c_str();
    if (fileCalls.renameNoReplace(temp, name.c_str()) == 0) return true;
    int error = errno;
    if (error != EEXIST) {
        if (fileCalls.link(temp, name.c_str()) == 0) {
            unlink(temp);
            return true;
        }
        error = errno;
    }
    if (error != EEXIST) {
        int descriptor = fileCalls.open(name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        error = errno;
        if (descriptor >= 0) {
            bool written = CopyInto(fileno(entry.stream), descriptor);
            written = close(descriptor) == 0 && written;
            unlink(temp);
            if (written) return true;
            unlink(name.c_str());
            Fail(IoWriteError, "writing", name);
            return false;
        }
    }
    unlink(temp);
    Fail(OpenError(error, name), "creating", name);
    return false;
}

// Makes the written file durable, then gives it its real name (or copies it
// over the file, for a rewrite in place).
bool PutInPlace(OpenFile& entry, const DosFile& file) {
    bool ok = !entry.writeFailed;
    ok = std::fflush(entry.stream) == 0 && ok;
    ok = fsync(fileno(entry.stream)) == 0 && ok;
    if (ok) {
        if (entry.inPlace >= 0) {
            ok = CopyInto(fileno(entry.stream), entry.inPlace);
            if (!ok) Fail(IoWriteError, "writing", file.name);
        } else if (entry.mode == ModeCreate) {
            ok = fileCalls.rename(entry.tempName.c_str(), entry.target.c_str()) == 0;
            if (!ok) Fail(OpenError(errno, file.name), "creating", file.name);
        } else {
            ok = PlaceNew(entry, file.name);
        }
    } else {
        Fail(IoWriteError, "writing", file.name);
    }
    // The temporary stays locked until it has its name: a save started
    // meanwhile never takes it for a leftover.
    if (!ok && !entry.tempName.empty()) unlink(entry.tempName.c_str());
    std::fclose(entry.stream);
    entry.stream = nullptr;
    if (entry.inPlace >= 0) {
        ok = close(entry.inPlace) == 0 && ok;
        entry.inPlace = -1;
        return ok;
    }
    if (!ok) return false;
    int directory = open(DirectoryOf(entry.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

}  // namespace

static void OpenOnDisk(DosFile& file, std::string_view name, uint16_t recordSize) {
    file.handle = nullptr;
    file.recordSize = recordSize == 0 ? 1 : recordSize;
    file.writing = false;
    file.mode = ModeRead;
    file.name = std::string(name);
    file.tempName.clear();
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
    file.handle = reinterpret_cast<void*>(Register({stream, ModeRead, false, {}, {}, -1}));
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
        if (entry.mode != ModeRead && !entry.tempName.empty()) unlink(entry.tempName.c_str());
        if (entry.stream) std::fclose(entry.stream);
        if (entry.inPlace >= 0) close(entry.inPlace);
    }
    openFiles.clear();
}
