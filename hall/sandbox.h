// The replay worker's confinement, beside its resource limits: once it is
// in place the process can read what it may open read-only and write to the
// descriptors it already holds, nothing else.
#pragma once

#include <string>

// No new privileges; where the kernel has Landlock, reads beneath
// `packDir` only; and a seccomp filter that refuses (EPERM) every open for
// writing or creating, every change of a file's name, links, size or modes,
// every socket, every new process or program, and every signal to another
// process. Threads of its own stay allowed. False, with `error`, when the
// kernel would not take the filter.
bool ConfineWorker(const char* packDir, std::string& error);

// What a worker started with ZELVANOR_HALL_VERIFY_TRY=ACTION:PATH attempts
// once confined, so a test can see the filter stop it: "blocked" or
// "allowed" and the error. Actions: read, write, create, truncate, rename,
// unlink, socket, fork, exec, kill (PATH: a pid); and hang, which waits
// for ever.
std::string TryForbidden(const std::string& what);
