// The worker's seccomp filter: a list of what is refused rather than of
// what is allowed, since the replay runs the whole game (and under the
// sanitizers their runtime), whose calls are many and change with the C
// library; what is refused is every way out of the process.
#include "hall/sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The environment that TryForbidden hands to execve.
extern char** environ;

namespace {

// Landlock: files read beneath the pack's directory only, so that even the
// reads left by the filter reach no other file (the server's database).
// A kernel without it leaves the filter alone, which still refuses every
// change; false only when a kernel that has it refuses the rules.
bool ReadOnlyBeneath(const char* dir, std::string& error) {
    // With the version flag and no attributes this call creates nothing and returns the
    // interface's version, or -1 where Landlock is missing or switched off.
    const long abi =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return true;
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = (1ull << 13) - 1;           // every right of the first version
    // A kernel refuses a ruleset with rights it does not know, so each later right is added only
    // from the version that brought it: version 2 handles bits 0 to 13, and bit 14 waits for
    // version 3.
    if (abi >= 2) ruleset.handled_access_fs |= 1ull << 13;  // refer
    if (abi >= 3) ruleset.handled_access_fs |= 1ull << 14;  // truncate
    const int rules = int(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rules < 0) {
        error = std::string("landlock: ") + std::strerror(errno);
        return false;
    }
    landlock_path_beneath_attr beneath{};
    // A right that is handled but granted by no rule is refused everywhere. These two are granted
    // beneath `dir` only, so writing, creating and executing are refused even there.
    beneath.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    // O_PATH gives a handle that names the directory for the rule without opening it for reading.
    beneath.parent_fd = open(dir, O_PATH | O_CLOEXEC);
    // The chain stops at the first failure, so errno still belongs to the call that failed.
    // Restricting an ordinary process needs no_new_privs, which ConfineWorker sets beforehand.
    const bool ok =
        beneath.parent_fd >= 0 &&
        syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0 &&
        syscall(SYS_landlock_restrict_self, rules, 0) == 0;
    // Built before the closes below, which could change errno.
    if (!ok) error = std::string("landlock: ") + std::strerror(errno);
    if (beneath.parent_fd >= 0) close(beneath.parent_fd);
    close(rules);
    return ok;
}

}  // namespace

// No_new_privs comes first because an unprivileged process may install neither the Landlock rules
// nor the filter without it. The rules bind the calling thread and the threads it starts later, so
// call this before others run. Descriptors already open keep working. No step can be undone: after
// a false return the earlier ones stay in force.
bool ConfineWorker(const char* packDir, std::string& error) {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        error = std::string("no_new_privs: ") + std::strerror(errno);
        return false;
    }
    if (!ReadOnlyBeneath(packDir, error)) return false;
    // A call that no rule names passes, so a further way out of the process needs a rule of its
    // own below.
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) {
        error = "seccomp_init failed";
        return false;
    }
    const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    int failed = 0;
    // Refuses the call whatever its arguments. Adding a rule returns 0 or a negative error, and
    // the bitwise or keeps any failure, so one check after the last rule covers them all.
    auto deny = [&](int call) { failed |= seccomp_rule_add(filter, refuse, call, 0); };
    for (int call : {SCMP_SYS(creat),
                     SCMP_SYS(rename),
                     SCMP_SYS(renameat),
                     SCMP_SYS(renameat2),
                     SCMP_SYS(unlink),
                     SCMP_SYS(unlinkat),
                     SCMP_SYS(rmdir),
                     SCMP_SYS(mkdir),
                     SCMP_SYS(mkdirat),
                     SCMP_SYS(link),
                     SCMP_SYS(linkat),
                     SCMP_SYS(symlink),
                     SCMP_SYS(symlinkat),
                     SCMP_SYS(mknod),
                     SCMP_SYS(mknodat),
                     SCMP_SYS(truncate),
                     SCMP_SYS(ftruncate),
                     SCMP_SYS(fallocate),
                     SCMP_SYS(chmod),
                     SCMP_SYS(fchmod),
                     SCMP_SYS(fchmodat),
                     SCMP_SYS(chown),
                     SCMP_SYS(fchown),
                     SCMP_SYS(lchown),
                     SCMP_SYS(fchownat),
                     SCMP_SYS(utimensat),
                     SCMP_SYS(utimes),
                     SCMP_SYS(utime),
                     SCMP_SYS(futimesat),
                     SCMP_SYS(setxattr),
                     SCMP_SYS(lsetxattr),
                     SCMP_SYS(fsetxattr),
                     SCMP_SYS(removexattr),
                     SCMP_SYS(lremovexattr),
                     SCMP_SYS(fremovexattr),
                     SCMP_SYS(socket),
                     SCMP_SYS(socketpair),
                     SCMP_SYS(connect),
                     SCMP_SYS(bind),
                     SCMP_SYS(listen),
                     SCMP_SYS(accept),
                     SCMP_SYS(accept4),
                     SCMP_SYS(fork),
                     SCMP_SYS(vfork),
                     SCMP_SYS(execve),
                     SCMP_SYS(execveat),
                     SCMP_SYS(ptrace),
                     SCMP_SYS(process_vm_writev),
                     SCMP_SYS(process_vm_readv),
                     SCMP_SYS(pidfd_open),
                     SCMP_SYS(pidfd_getfd),
                     SCMP_SYS(pidfd_send_signal),
                     SCMP_SYS(kill),
                     SCMP_SYS(rt_sigqueueinfo),
                     SCMP_SYS(mount),
                     SCMP_SYS(umount2),
                     SCMP_SYS(pivot_root),
                     SCMP_SYS(chroot),
                     SCMP_SYS(unshare),
                     SCMP_SYS(setns),
                     SCMP_SYS(io_uring_setup),
                     SCMP_SYS(bpf),
                     SCMP_SYS(perf_event_open),
                     SCMP_SYS(userfaultfd),
                     SCMP_SYS(memfd_create),
                     SCMP_SYS(name_to_handle_at),
                     SCMP_SYS(open_by_handle_at),
                     SCMP_SYS(setsid),
                     SCMP_SYS(setpgid),
                     SCMP_SYS(keyctl),
                     SCMP_SYS(add_key),
                     SCMP_SYS(request_key),
                     SCMP_SYS(init_module),
                     SCMP_SYS(finit_module),
                     SCMP_SYS(delete_module),
                     SCMP_SYS(reboot),
                     SCMP_SYS(swapon),
                     SCMP_SYS(swapoff),
                     SCMP_SYS(quotactl),
                     SCMP_SYS(fanotify_init),
                     SCMP_SYS(inotify_init),
                     SCMP_SYS(inotify_init1)})
        deny(call);
    // open and openat read-only only: one rule for each flag of a change.
    for (unsigned flag :
         {unsigned(O_WRONLY), unsigned(O_RDWR), unsigned(O_CREAT), unsigned(O_TRUNC),
          unsigned(O_APPEND), unsigned(__O_TMPFILE & ~O_DIRECTORY)}) {
        // A masked comparison looks at one flag whatever else is set: O_RDWR with O_CREAT meets
        // two of these rules, while O_RDONLY is 0 and meets none. Arguments count from 0, so the
        // flags are argument 1 of open and 2 of openat. The temporary-file flag loses its
        // directory bit, or its rule would test two bits at once.
        failed |= seccomp_rule_add(filter, refuse, SCMP_SYS(open), 1,
                                   SCMP_A1(SCMP_CMP_MASKED_EQ, flag, flag));
        failed |= seccomp_rule_add(filter, refuse, SCMP_SYS(openat), 1,
                                   SCMP_A2(SCMP_CMP_MASKED_EQ, flag, flag));
    }
    // openat2 and clone3 keep their flags in memory the filter cannot read:
    // refused as unknown calls, the C library falls back on openat and clone.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0);
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // A thread, never a process.
    failed |= seccomp_rule_add(filter, refuse, SCMP_SYS(clone), 1,
                               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    // Signals to itself only (abort, the sanitizers' reports).
    const scmp_datum_t self = scmp_datum_t(getpid());
    // The first argument of tgkill is the process, compared with the pid taken just above; the
    // filter therefore fits only the process that builds it.
    failed |= seccomp_rule_add(filter, refuse, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_NE, self));
    // This older call names a thread without its process, so there is nothing to compare and it is
    // refused whole.
    failed |= seccomp_rule_add(filter, refuse, SCMP_SYS(tkill), 0);
    if (failed != 0) {
        seccomp_release(filter);
        error = "a seccomp rule was refused";
        return false;
    }
    // Up to here the rules are only a description in memory; nothing is refused before this call
    // succeeds.
    const int loaded = seccomp_load(filter);
    seccomp_release(filter);
    if (loaded != 0) {
        // The library returns the error as a negative number, hence the changed sign.
        error = std::string("seccomp_load: ") + std::strerror(-loaded);
        return false;
    }
    return true;
}

// Split at the first colon, so a path may hold others: "read:/a:b" reads "/a:b". "blocked" means
// only that the attempt failed; the error text after it tells a refusal from, say, a file that
// does not exist.
std::string TryForbidden(const std::string& what) {
    const size_t colon = what.find(':');
    const std::string action = what.substr(0, colon);
    const std::string path = colon == std::string::npos ? "" : what.substr(colon + 1);
    // Cleared so that an attempt that succeeds does not report an older error.
    errno = 0;
    bool done = false;
    if (action == "read") {
        const int fd = open(path.c_str(), O_RDONLY);
        done = fd >= 0;
    } else if (action == "write") {
        const int fd = open(path.c_str(), O_RDWR);
        done = fd >= 0;
    } else if (action == "create") {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        done = fd >= 0;
    } else if (action == "truncate") {
        done = truncate(path.c_str(), 0) == 0;
    } else if (action == "rename") {
        done = rename(path.c_str(), (path + ".moved").c_str()) == 0;
    } else if (action == "unlink") {
        done = unlink(path.c_str()) == 0;
    } else if (action == "socket") {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        done = s >= 0;
    } else if (action == "unix-socket") {
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        done = s >= 0;
    } else if (action == "fork") {
        const pid_t pid = fork();
        // The child leaves at once by _exit, without running the exit handlers it shares with the
        // worker.
        if (pid == 0) _exit(0);
        done = pid > 0;
        if (done) waitpid(pid, nullptr, 0);
    } else if (action == "exec") {
        // A successful execve replaces the worker and never comes back, so `done` stays false:
        // this action can report "blocked" or give no answer at all.
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execve(path.c_str(), argv, environ);
    } else if (action == "hang") {
        // A worker that never answers, for the wall time to end.
        for (;;) pause();
    } else if (action == "kill") {
        // Signal 0 delivers nothing and only asks whether a signal could be sent.
        done = kill(pid_t(std::atol(path.c_str())), 0) == 0;
    } else {
        return "unknown " + action;
    }
    return std::string(done ? "allowed" : "blocked") + " " + action + " " +
           (errno ? std::strerror(errno) : "");
}
