// Saving a file whole on a POSIX system: the temporary beside the target, its
// lock and the leftovers of killed saves, the old file's bits and owner, the
// rewrite in place, and the ways to give a new file a free name on every file
// system.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/filecalls.h"
#include "platform/files/save_whole.h"

FileCalls SystemFileCalls() {
    return {
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        [](const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
            return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
            // A C library without the call (the browser build's): an
            // exclusive save goes on to its other ways.
            (void)from, (void)to;
            errno = ENOSYS;
            return -1;
#endif
        },
        [](const char* from, const char* to) { return ::link(from, to); },
        [](const char* from, const char* to) { return ::rename(from, to); },
        [](int descriptor, uid_t owner, gid_t group) { return ::fchown(descriptor, owner, group); },
        [](int descriptor) { return ::fsync(descriptor); },
    };
}

FileCalls fileCalls = SystemFileCalls();

namespace {

std::string DirectoryOf(const std::string& name) {
    auto slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

bool Failed(SaveFailure& failure, SaveStage stage, int error) {
    failure.stage = stage;
    failure.error = error;
    return false;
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
            if (put <= 0) {
                if (put == 0) errno = ENOSPC;
                return false;
            }
            done += put;
        }
        offset += got;
    }
    return ftruncate(to, offset) == 0 && fileCalls.fsync(to) == 0;
}

// The new file takes the old one's owner and permission bits. Where the owner
// cannot be kept, or other names share the old file, the old file is
// rewritten in place instead, as a plain rewrite would.
void TakeOldFilesPlace(WholeSave& save, const struct stat& old) {
    struct stat made {};
    bool ownerKept = fstat(save.descriptor, &made) == 0;
    if (ownerKept && (made.st_uid != old.st_uid || made.st_gid != old.st_gid))
        ownerKept = fileCalls.fchown(save.descriptor, old.st_uid, old.st_gid) == 0;
    // After the owner: a change of owner clears the set-user-ID bit. A file
    // system with one mode for all files (vfat) refuses the change but
    // already gives the old bits.
    const bool bitsKept = fchmod(save.descriptor, old.st_mode & 07777) == 0 ||
                          (made.st_mode & 07777) == (old.st_mode & 07777);
    if (ownerKept && bitsKept && old.st_nlink <= 1) return;
    int inPlace = OpenInPlace(save.target);
    if (inPlace < 0) return;
    close(save.descriptor);
    unlink(save.temp.c_str());
    save.descriptor = -1;
    save.inPlace = inPlace;
}

// Puts a new file under `name` without ever replacing a file there. The
// exclusive rename and the hard link both keep the name empty until the file
// is whole; where the file system has neither (vfat, exFAT, many FUSE and SMB
// mounts) the file is written under its name directly, still only if the name
// is free, and removed again if the writing fails.
SavePut PlaceNew(WholeSave& save, const std::string& name, SaveFailure& failure) {
    const char* temp = save.temp.c_str();
    if (fileCalls.renameNoReplace(temp, name.c_str()) == 0) return SavePlaced;
    int error = errno;
    if (error != EEXIST) {
        if (fileCalls.link(temp, name.c_str()) == 0) {
            unlink(temp);
            return SavePlaced;
        }
        error = errno;
    }
    if (error != EEXIST) {
        int descriptor = fileCalls.open(name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        error = errno;
        if (descriptor >= 0) {
            bool written = CopyInto(save.descriptor, descriptor);
            error = errno;
            written = close(descriptor) == 0 && written;
            unlink(temp);
            if (written) return SavePlaced;
            unlink(name.c_str());
            Failed(failure, SaveWriting, error);
            return SaveFailed;
        }
    }
    if (error == EEXIST) {
        Failed(failure, SaveCreating, EEXIST);
        return SaveNameTaken;
    }
    unlink(temp);
    Failed(failure, SaveCreating, error);
    return SaveFailed;
}

void SyncDirectoryOf(const std::string& target) {
    int directory = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fileCalls.fsync(directory);
        close(directory);
    }
}

}  // namespace

bool SaveBegin(WholeSave& save, const std::string& name, SaveHow how, SaveFailure& failure) {
    save = WholeSave{};
    save.how = how;
    // A new file must not exist at all, not even as a link; a replaced file
    // that is a link stays one, and the file it names is replaced.
    save.target = how == SaveReplacing ? FollowLinks(name) : name;
    if (save.target.empty()) return Failed(failure, SaveCreating, errno);
    struct stat old;
    const bool there = stat(save.target.c_str(), &old) == 0;
    if (how == SaveReplacing && there && S_ISDIR(old.st_mode))
        return Failed(failure, SaveCreating, EISDIR);
    const bool replacing = how == SaveReplacing && there && S_ISREG(old.st_mode);
    RemoveLeftovers(save.target);

    // The temporary lives in the target's directory, so the final rename or
    // link stays within one file system and is atomic.
    save.descriptor = CreateTemp(save.target, save.temp);
    const int tempError = errno;
    if (save.descriptor >= 0 && replacing) {
        TakeOldFilesPlace(save, old);
    } else if (save.descriptor >= 0) {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(save.descriptor, 0666 & ~mask);
    } else if (replacing && tempError != ENOENT && tempError != ENOTDIR) {
        // The directory takes no new file but the file itself can be written.
        save.inPlace = OpenInPlace(save.target);
    }
    if (save.descriptor < 0 && save.inPlace < 0) {
        save.temp.clear();
        return Failed(failure, SaveCreating, tempError);
    }
    if (save.inPlace >= 0) {
        // Written in memory and copied over the file at the end.
        save.temp.clear();
#ifdef __EMSCRIPTEN__
        // Emscripten's C library declares memfd_create but has none; its
        // file system always takes a new file, so this way is never needed there.
        errno = EACCES;
#else
        save.descriptor = memfd_create("zelvanor-save", MFD_CLOEXEC);
#endif
        if (save.descriptor < 0) {
            const int error = errno;
            SaveAbandon(save);
            return Failed(failure, SaveCreating, error);
        }
    }
    return true;
}

int SyncToDisk(WholeSave& save) {
    return fileCalls.fsync(save.descriptor) == 0 ? 0 : errno;
}

SavePut SavePutAs(WholeSave& save, const std::string& name, SaveFailure& failure) {
    if (!SaveSynced(save, failure)) return SaveFailed;
    SavePut put = SavePlaced;
    if (save.inPlace >= 0) {
        if (!CopyInto(save.descriptor, save.inPlace)) {
            Failed(failure, SaveWriting, errno);
            put = SaveFailed;
        }
        if (close(save.inPlace) != 0 && put == SavePlaced) {
            Failed(failure, SaveWriting, errno);
            put = SaveFailed;
        }
        save.inPlace = -1;
    } else if (save.how == SaveReplacing) {
        if (fileCalls.rename(save.temp.c_str(), name.c_str()) != 0) {
            Failed(failure, SaveCreating, errno);
            put = SaveFailed;
        }
    } else {
        put = PlaceNew(save, name, failure);
        // A taken name: the file stays whole and locked for another name.
        if (put == SaveNameTaken) return put;
    }
    if (put == SavePlaced) save.temp.clear();
    // The temporary stays locked until it has its name: a save started
    // meanwhile never takes it for a leftover.
    SaveAbandon(save);
    if (put == SavePlaced) SyncDirectoryOf(save.target);
    return put;
}

void SaveAbandon(WholeSave& save) {
    if (!save.temp.empty()) unlink(save.temp.c_str());
    if (save.descriptor >= 0) close(save.descriptor);
    if (save.inPlace >= 0) close(save.inPlace);
    const std::string target = save.target;
    save = WholeSave{};
    save.target = target;
}
