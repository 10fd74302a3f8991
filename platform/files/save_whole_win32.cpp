// Saving a file whole on Windows: the temporary beside the target, locked
// while it is written, then moved under the name in one step: a replacing
// move written through for an old name, a move that refuses a taken name for
// a new one. A temporary nobody holds was left by a killed save and goes.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

#include <cerrno>

#include "platform/files/save_whole.h"
#include "platform/files/wide.h"

namespace {

// The byte the lock covers, far past the end of any file: a lock on Windows
// forbids other handles to read what it covers, and this one covers nothing.
constexpr DWORD LockOffsetHigh = 0x7fffffff;

bool Failed(SaveFailure& failure, SaveStage stage, int error) {
    failure.stage = stage;
    failure.error = error;
    return false;
}

int LastErrno() {
    return ErrnoOfWindowsError(GetLastError());
}

bool LockHeld(HANDLE file, bool wait) {
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    return LockFileEx(file, flags, 0, 1, 0, &at) != 0;
}

bool DeletePending(HANDLE file) {
    FILE_STANDARD_INFO info{};
    return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
           info.DeletePending;
}

// Removes the file through a handle open on it: the name goes when the handle closes.
bool DeleteByHandle(HANDLE file) {
    FILE_DISPOSITION_INFO dispose{};
    dispose.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose) != 0;
}

std::string DirectoryOf(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    if (slash == 0) return name.substr(0, 1);
    return name.substr(0, slash);
}

std::string TempPrefix(const std::string& target) {
    const auto slash = target.find_last_of("/\\");
    return target.substr(slash == std::string::npos ? 0 : slash + 1) + ".saving-";
}

void RemoveLeftovers(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    const std::string prefix = TempPrefix(target);
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW(Wide(directory + "/" + prefix + "*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = Utf8(found.cFileName);
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (rest.empty() || rest.find_first_not_of("0123456789-") != std::string::npos) continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        HANDLE file = CreateFileW(Wide(directory + "/" + name).c_str(), GENERIC_READ | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        // A save under way holds the lock until its file has its name.
        if (LockHeld(file, false)) DeleteByHandle(file);
        CloseHandle(file);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
}

// Creates and locks a new temporary beside `target`; its descriptor, or -1
// with errno set when the directory takes none.
int CreateTemp(const std::string& target, std::string& tempName) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName =
            target + ".saving-" + std::to_string(_getpid()) + "-" + std::to_string(counter++);
        HANDLE file = CreateFileW(Wide(tempName).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)
                continue;
            errno = LastErrno();
            return -1;
        }
        // Another save took it for a leftover between the create and the lock.
        if (!LockHeld(file, true) || DeletePending(file)) {
            CloseHandle(file);
            continue;
        }
        const int descriptor = _open_osfhandle(intptr_t(file), _O_RDWR | _O_BINARY);
        if (descriptor < 0) {
            DeleteByHandle(file);
            CloseHandle(file);
            errno = ENOMEM;
            return -1;
        }
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

HANDLE HandleOf(const WholeSave& save) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(save.descriptor));
}

// Moves the temporary under `name`. A file that something else has open
// (a virus scanner, the search indexer) refuses the move for a moment: it is
// tried again a few times before the save fails.
bool Move(const std::string& from, const std::string& to, DWORD flags) {
    const std::wstring source = Wide(from), target = Wide(to);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), flags)) return true;
        const DWORD error = GetLastError();
        if (attempt >= 10 || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
                              error != ERROR_LOCK_VIOLATION))
            return false;
        Sleep(20);
        SetLastError(error);
    }
}

}  // namespace

bool SaveBegin(WholeSave& save, const std::string& name, SaveHow how, SaveFailure& failure) {
    save = WholeSave{};
    save.how = how;
    save.target = name;
    const DWORD attributes = GetFileAttributesW(Wide(name).c_str());
    if (how == SaveReplacing && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failed(failure, SaveCreating, EISDIR);
    RemoveLeftovers(save.target);
    // Beside the target, so that the move stays within one volume and is atomic.
    save.descriptor = CreateTemp(save.target, save.temp);
    if (save.descriptor < 0) {
        save.temp.clear();
        return Failed(failure, SaveCreating, errno);
    }
    return true;
}

int SyncToDisk(WholeSave& save) {
    return FlushFileBuffers(HandleOf(save)) ? 0 : LastErrno();
}

SavePut SavePutAs(WholeSave& save, const std::string& name, SaveFailure& failure) {
    if (!SaveSynced(save, failure)) return SaveFailed;
    SavePut put = SavePlaced;
    if (save.how == SaveReplacing) {
        if (!Move(save.temp, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Failed(failure, SaveCreating, LastErrno());
            put = SaveFailed;
        }
    } else if (!MoveFileExW(Wide(save.temp).c_str(), Wide(name).c_str(), MOVEFILE_WRITE_THROUGH)) {
        // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file.
        const int error = LastErrno();
        Failed(failure, SaveCreating, error);
        // A taken name: the file stays whole and locked for another name.
        if (error == EEXIST) return SaveNameTaken;
        put = SaveFailed;
    }
    if (put == SavePlaced) save.temp.clear();
    SaveAbandon(save);
    return put;
}

void SaveAbandon(WholeSave& save) {
    if (save.descriptor >= 0) {
        if (!save.temp.empty()) DeleteByHandle(HandleOf(save));
        _close(save.descriptor);
    }
    if (!save.temp.empty()) DeleteFileW(Wide(save.temp).c_str());
    const std::string target = save.target;
    save = WholeSave{};
    save.target = target;
}
