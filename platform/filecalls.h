// The system calls the files go through, one pointer each, so that a test can
// make one of them fail the way a file system without it does (no hard links
// on vfat, no exclusive rename over SMB, a directory without write permission)
// or see their order.
#pragma once

#include <sys/types.h>

struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    // Renames unless `to` exists (EEXIST then); EINVAL where the file system cannot.
    int (*renameNoReplace)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    int (*rename)(const char* from, const char* to);
    int (*fchown)(int descriptor, uid_t owner, gid_t group);
    // What a save syncs to the disk: the file written and, once it has its
    // name, the directory.
    int (*fsync)(int descriptor);
};

// The calls in use. A test replaces members and puts back SystemFileCalls().
extern FileCalls fileCalls;
FileCalls SystemFileCalls();
