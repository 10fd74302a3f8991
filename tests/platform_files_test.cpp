// Files of records with the DOS result numbers: probes, short reads, atomic
// and exclusive creation on every kind of file system, the score file's
// replacement (links, permission bits, owner, directories that take no new
// file, leftovers of killed saves), and the run-time error that ends the
// program. Then the routine under every saver, called directly: an exclusive
// save tried under several names, a write fault told at the end, a dropped
// save, a directory in the way, and whose save removes a killed one's leftover.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/filecalls.h"
#include "platform/files/save_whole.h"
#include "platform/platform.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// What the replaced calls saw.
int exclusiveRenames = 0, links = 0, directCreates = 0;

bool IsTemporary(const char* path) {
    return std::strstr(path, ".saving-") != nullptr;
}

struct Files : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        TakeIoResult();
        exclusiveRenames = links = directCreates = 0;
    }
    void TearDown() override { fileCalls = SystemFileCalls(); }
    // Saves `text` (one record) through a create of the given kind.
    static uint16_t Save(const std::string& name, std::string_view text, bool exclusive) {
        DosFile file;
        if (exclusive) {
            FileCreateNew(file, name, uint16_t(text.size()));
        } else {
            FileCreate(file, name, uint16_t(text.size()));
        }
        uint16_t result = TakeIoResult();
        if (result != IoOk) return result;
        FileWrite(file, text.data());
        FileClose(file);
        return TakeIoResult();
    }
    static struct stat Stat(const char* name) {
        struct stat info {};
        EXPECT_EQ(stat(name, &info), 0) << name;
        return info;
    }
    // The names in the directory, so a leftover temporary file is seen.
    static std::vector<std::string> Names(const std::string& directory = ".") {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Runs `body` on a full disk, made with a file-size limit: no file grows past 100 bytes.
void OnAFullDisk(const std::function<void()>& body) {
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
}

// The file systems a level may be saved on: with an exclusive rename (ext4,
// btrfs, tmpfs), with hard links only (older NFS, some FUSE mounts), with
// neither (vfat, exFAT, SMB shares).
struct FileSystem {
    const char* what;
    bool exclusiveRename;
    bool hardLinks;
};
const FileSystem fileSystems[] = {
    {"exclusive rename", true, true},
    {"hard links only", false, true},
    {"neither", false, false},
};

void Emulate(const FileSystem& system) {
    if (system.exclusiveRename) {
        fileCalls.renameNoReplace = [](const char* from, const char* to) {
            ++exclusiveRenames;
            return SystemFileCalls().renameNoReplace(from, to);
        };
    } else {
        fileCalls.renameNoReplace = [](const char*, const char*) {
            errno = EINVAL;
            return -1;
        };
    }
    if (system.hardLinks) {
        fileCalls.link = [](const char* from, const char* to) {
            ++links;
            return link(from, to);
        };
    } else {
        fileCalls.link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
    }
    fileCalls.open = [](const char* path, int flags, mode_t mode) {
        if ((flags & O_EXCL) && !IsTemporary(path)) ++directCreates;
        return open(path, flags, mode);
    };
}

}  // namespace

TEST_F(Files, OpenReportsMissingFileAndMissingDirectory) {
    std::filesystem::create_directory("niveaux");
    struct Case {
        const char* name;
        uint16_t result;
    };
    const Case cases[] = {{"absent.dat", IoFileNotFound},
                          {"niveaux/niveau.001", IoFileNotFound},
                          {"film/film.001", IoPathNotFound},
                          {"niveaux", IoAccessDenied}};
    for (const Case& c : cases) {
        DosFile file;
        FileOpen(file, c.name, 358);
        EXPECT_EQ(TakeIoResult(), c.result) << c.name;
        EXPECT_EQ(TakeIoResult(), IoOk) << "taking the result clears it";
        FileClose(file);
        EXPECT_EQ(TakeIoResult(), IoFileNotOpen) << c.name;
    }
}

TEST_F(Files, RecordsReadWholeOrFail) {
    WriteFileBytes("data.bin", std::string("abcdefghij"));
    DosFile file;
    FileOpen(file, "data.bin", 4);
    ASSERT_EQ(TakeIoResult(), IoOk);
    EXPECT_EQ(FileSize(file), 2u);
    char record[4];
    FileRead(file, record);
    EXPECT_EQ(TakeIoResult(), IoOk);
    EXPECT_EQ(std::string(record, 4), "abcd");
    FileSeek(file, 2);
    FileRead(file, record);
    EXPECT_EQ(TakeIoResult(), IoReadError) << "two bytes left of a four-byte record";
    FileClose(file);
    EXPECT_EQ(TakeIoResult(), IoOk);

    // A record size of 0 is taken as one byte.
    FileOpen(file, "data.bin", 0);
    ASSERT_EQ(TakeIoResult(), IoOk);
    EXPECT_EQ(FileSize(file), 10u);
    FileClose(file);
}

TEST_F(Files, ByteReadsAreShortWithoutErrorOnlyWhenCounted) {
    WriteFileBytes("pic.pcx", std::string("0123456789"));
    DosFile file;
    FileOpen(file, "pic.pcx", 1);
    uint8_t buffer[16];
    uint16_t got = 0;
    FileSeek(file, 6);
    FileReadBytes(file, buffer, 16, &got);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(TakeIoResult(), IoOk);
    FileSeek(file, 6);
    FileReadBytes(file, buffer, 16, nullptr);
    EXPECT_EQ(TakeIoResult(), IoReadError);
    FileClose(file);
}

TEST_F(Files, CreateReplacesOnlyWhenClosed) {
    WriteFileBytes("zelvanor.top", std::string("old!"));
    DosFile file;
    FileCreate(file, "zelvanor.top", 4);
    ASSERT_EQ(TakeIoResult(), IoOk);
    FileWrite(file, "new1");
    FileWrite(file, "new2");
    EXPECT_EQ(ReadFileText("zelvanor.top"), "old!") << "nothing replaced before the close";
    FileClose(file);
    EXPECT_EQ(TakeIoResult(), IoOk);
    EXPECT_EQ(ReadFileText("zelvanor.top"), "new1new2");
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});
    struct stat info;
    ASSERT_EQ(stat("zelvanor.top", &info), 0);
    EXPECT_NE(info.st_mode & S_IRUSR, 0u);
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST_F(Files, AFailedWriteLeavesTheOldFile) {
    WriteFileBytes("zelvanor.top", std::string(260, 'o'));
    const std::vector<uint8_t> old = ReadFileBytes("zelvanor.top");
    DosFile file;

    // The writes fail when the buffered bytes reach the file, at the latest at the close.
    uint8_t record[260] = {};
    OnAFullDisk([&] {
        FileCreate(file, "zelvanor.top", 260);
        FileWrite(file, record);
        FileClose(file);
    });
    EXPECT_EQ(TakeIoResult(), IoWriteError);
    EXPECT_EQ(ReadFileBytes("zelvanor.top"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"}) << "no temporary file left";

    // A write that fails at once (a record larger than the stream's buffer)
    // still fails the close when the disk has room again by then.
    const std::vector<uint8_t> large(20000, 'n');
    OnAFullDisk([&] {
        FileCreate(file, "zelvanor.top", uint16_t(large.size()));
        FileWrite(file, large.data());
    });
    EXPECT_EQ(TakeIoResult(), IoWriteError);
    FileClose(file);
    EXPECT_EQ(TakeIoResult(), IoWriteError);
    EXPECT_EQ(ReadFileBytes("zelvanor.top"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"}) << "no temporary file left";

    // A file opened for reading takes no writes.
    FileOpen(file, "zelvanor.top", 260);
    FileWrite(file, record);
    EXPECT_EQ(TakeIoResult(), IoWriteError);
    FileClose(file);
    EXPECT_EQ(ReadFileBytes("zelvanor.top"), old);

    // The name cannot take the new file (it became a directory meanwhile).
    FileCreate(file, "zelvanor.top", 260);
    FileWrite(file, record);
    std::filesystem::remove("zelvanor.top");
    std::filesystem::create_directories("zelvanor.top/keep");
    FileClose(file);
    EXPECT_NE(TakeIoResult(), IoOk);
    EXPECT_TRUE(std::filesystem::is_directory("zelvanor.top"));
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"}) << "no temporary file left";
}

TEST_F(Files, CreateInAMissingDirectoryFailsAndWritesAreNotOpen) {
    DosFile file;
    FileCreate(file, "niveaux/niveau.001", 358);
    EXPECT_EQ(TakeIoResult(), IoPathNotFound);
    uint8_t record[358] = {};
    FileWrite(file, record);
    EXPECT_EQ(TakeIoResult(), IoFileNotOpen);
    FileClose(file);
    EXPECT_EQ(TakeIoResult(), IoFileNotOpen);
}

TEST_F(Files, ExclusiveCreateRefusesANameThatAppeared) {
    std::filesystem::create_directory("niveaux");
    DosFile file;
    FileCreateNew(file, "niveaux/niveau.004", 3);
    ASSERT_EQ(TakeIoResult(), IoOk);
    FileWrite(file, "abc");
    EXPECT_FALSE(FileExists("niveaux/niveau.004")) << "nothing under the name before the close";
    WriteFileBytes("niveaux/niveau.004", std::string("other"));
    FileClose(file);
    EXPECT_EQ(TakeIoResult(), IoFileExists);
    EXPECT_EQ(ReadFileText("niveaux/niveau.004"), "other");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("niveaux"),
                            std::filesystem::directory_iterator()),
              1);

    FileCreateNew(file, "niveaux/niveau.005", 3);
    FileWrite(file, "xyz");
    FileClose(file);
    EXPECT_EQ(TakeIoResult(), IoOk);
    EXPECT_EQ(ReadFileText("niveaux/niveau.005"), "xyz");
}

// On every file system the level is saved, never over a name that appeared
// meanwhile (a file or a link that leads nowhere), and no temporary is left.
TEST_F(Files, ExclusiveCreateOnEveryFileSystem) {
    for (const FileSystem& system : fileSystems) {
        SCOPED_TRACE(system.what);
        exclusiveRenames = links = directCreates = 0;
        std::filesystem::remove_all("niveaux");
        std::filesystem::create_directory("niveaux");
        Emulate(system);
        EXPECT_EQ(Save("niveaux/niveau.001", "abc", true), IoOk);
        EXPECT_EQ(ReadFileText("niveaux/niveau.001"), "abc");
        EXPECT_EQ(exclusiveRenames, system.exclusiveRename ? 1 : 0);
        EXPECT_EQ(links, !system.exclusiveRename && system.hardLinks ? 1 : 0);
        EXPECT_EQ(directCreates, system.hardLinks ? 0 : 1);

        for (bool asLink : {false, true}) {
            DosFile file;
            FileCreateNew(file, "niveaux/niveau.002", 3);
            FileWrite(file, "new");
            if (asLink) {
                std::filesystem::remove("niveaux/niveau.002");
                std::filesystem::create_symlink("nowhere", "niveaux/niveau.002");
            } else {
                WriteFileBytes("niveaux/niveau.002", std::string("other"));
            }
            FileClose(file);
            EXPECT_EQ(TakeIoResult(), IoFileExists);
        }
        EXPECT_TRUE(std::filesystem::is_symlink("niveaux/niveau.002"));
        EXPECT_FALSE(std::filesystem::exists("niveaux/nowhere"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("niveaux"),
                                std::filesystem::directory_iterator()),
                  2)
            << "no temporary file left";
    }
}

// Where the file must be written under its name, a failed write removes it.
TEST_F(Files, AFailedDirectWriteLeavesNoFile) {
    std::filesystem::create_directory("niveaux");
    Emulate(fileSystems[2]);
    fileCalls.open = [](const char* path, int flags, mode_t mode) {
        // The name is made, but writes to it fail.
        if ((flags & O_EXCL) && !IsTemporary(path)) flags = (flags & ~O_ACCMODE) | O_RDONLY;
        return open(path, flags, mode);
    };
    EXPECT_EQ(Save("niveaux/niveau.001", "abc", true), IoWriteError);
    EXPECT_TRUE(std::filesystem::is_empty("niveaux"));
}

// A score file in a directory that takes no new file (no write permission on
// it, or a mount that refuses new names) is rewritten in place; with no file
// there, the create fails as before.
TEST_F(Files, ADirectoryThatTakesNoNewFileGetsARewriteInPlace) {
    fileCalls.open = [](const char* path, int flags, mode_t mode) {
        if (IsTemporary(path)) {
            errno = EACCES;
            return -1;
        }
        return open(path, flags, mode);
    };
    WriteFileBytes("zelvanor.top", std::string("the old table"));
    const ino_t inode = Stat("zelvanor.top").st_ino;
    EXPECT_EQ(Save("zelvanor.top", "new!", false), IoOk);
    EXPECT_EQ(ReadFileText("zelvanor.top"), "new!") << "the longer old file is cut";
    EXPECT_EQ(Stat("zelvanor.top").st_ino, inode);
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});

    std::filesystem::remove("zelvanor.top");
    EXPECT_EQ(Save("zelvanor.top", "new!", false), IoAccessDenied);
    EXPECT_TRUE(Names().empty());
    fileCalls = SystemFileCalls();

    // The same for real, where permissions hold (not for root).
    if (geteuid() != 0) {
        std::filesystem::create_directory("locked");
        WriteFileBytes("locked/zelvanor.top", std::string("the old table"));
        chmod("locked", 0555);
        EXPECT_EQ(Save("locked/zelvanor.top", "new!", false), IoOk);
        EXPECT_EQ(Save("locked/other.top", "new!", false), IoAccessDenied);
        chmod("locked", 0755);
        EXPECT_EQ(ReadFileText("locked/zelvanor.top"), "new!");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("locked"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// A score file that is a symbolic link stays one: the file it leads to (through
// any chain, even to a name not made yet) takes the new table.
TEST_F(Files, ALinkedScoreFileStaysALink) {
    std::filesystem::create_directory("keep");
    WriteFileBytes("keep/table.bin", std::string("old!"));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it leads to
        const char* file;
    };
    const Case cases[] = {
        {"relative", {{"zelvanor.top", "keep/table.bin"}}, "keep/table.bin"},
        {"absolute", {{"zelvanor.top", dir.path + "/keep/table.bin"}}, "keep/table.bin"},
        {"a chain, relative to each link",
         {{"zelvanor.top", "keep/hop"}, {"keep/hop", "table.bin"}},
         "keep/table.bin"},
        {"to a file not made yet", {{"zelvanor.top", "keep/new.bin"}}, "keep/new.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, to] : c.links) std::filesystem::create_symlink(to, name);
        EXPECT_EQ(Save("zelvanor.top", "new!", false), IoOk);
        EXPECT_EQ(ReadFileText(c.file), "new!");
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(std::filesystem::is_symlink(name)) << name;
            EXPECT_EQ(std::filesystem::read_symlink(name).string(), to);
            std::filesystem::remove(name);
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"keep"});
        WriteFileBytes("keep/table.bin", std::string("old!"));
        std::filesystem::remove("keep/new.bin");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("keep"),
                                std::filesystem::directory_iterator()),
                  1);
    }
    // A loop of links leads to no file: nothing is changed.
    std::filesystem::create_symlink("zelvanor.bis", "zelvanor.top");
    std::filesystem::create_symlink("zelvanor.top", "zelvanor.bis");
    EXPECT_NE(Save("zelvanor.top", "new!", false), IoOk);
    EXPECT_TRUE(std::filesystem::is_symlink("zelvanor.top"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"keep", "zelvanor.bis", "zelvanor.top"}));
}

// The new file keeps the old one's permission bits (the set-user-ID and
// set-group-ID bits among them) and owner, and a file that other names share
// stays shared.
TEST_F(Files, TheNewTableKeepsTheOldFilesBitsOwnerAndNames) {
    for (mode_t bits : {0640, 0604, 0600, 0664, 04755, 02750}) {
        WriteFileBytes("zelvanor.top", std::string("old!"));
        chmod("zelvanor.top", bits);
        EXPECT_EQ(Save("zelvanor.top", "new!", false), IoOk);
        EXPECT_EQ(Stat("zelvanor.top").st_mode & 07777, bits) << std::oct << bits;
        EXPECT_EQ(ReadFileText("zelvanor.top"), "new!");
    }
    std::filesystem::remove("zelvanor.top");
    const mode_t mask = umask(027);
    EXPECT_EQ(Save("zelvanor.top", "new!", false), IoOk);
    umask(mask);
    EXPECT_EQ(Stat("zelvanor.top").st_mode & 07777, 0640u) << "a first table: the umask's bits";

    ASSERT_EQ(link("zelvanor.top", "copy.top"), 0);
    EXPECT_EQ(Save("zelvanor.top", "two!", false), IoOk);
    EXPECT_EQ(ReadFileText("copy.top"), "two!");
    std::filesystem::remove("copy.top");

    // Another user's file: its owner stays; where the owner cannot be given
    // to the new file, the old one is rewritten in place.
    if (chown("zelvanor.top", 1234, 1234) != 0) GTEST_SKIP() << "no right to change owners";
    for (bool canChangeOwner : {true, false}) {
        SCOPED_TRACE(canChangeOwner);
        if (!canChangeOwner) {
            fileCalls.fchown = [](int, uid_t, gid_t) {
                errno = EPERM;
                return -1;
            };
        }
        const ino_t inode = Stat("zelvanor.top").st_ino;
        EXPECT_EQ(Save("zelvanor.top", canChangeOwner ? "own!" : "mine", false), IoOk);
        EXPECT_EQ(ReadFileText("zelvanor.top"), canChangeOwner ? "own!" : "mine");
        EXPECT_EQ(Stat("zelvanor.top").st_uid, 1234u);
        EXPECT_EQ(Stat("zelvanor.top").st_gid, 1234u);
        if (!canChangeOwner) {
            EXPECT_EQ(Stat("zelvanor.top").st_ino, inode);
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});
    }
}

// A save killed while it writes leaves its temporary file; the next save of
// the same file removes it, but never the file of a save still going on.
TEST_F(Files, TheNextSaveRemovesWhatAKilledSaveLeft) {
    WriteFileBytes("zelvanor.top", std::string("old!"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DosFile file;
        FileCreate(file, "zelvanor.top", 4);
        FileWrite(file, "dead");
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Names().size(), 2u) << "the killed save's file";

    // A save going on meanwhile holds its file.
    const std::string going = "zelvanor.top.saving-1-0";
    WriteFileBytes(going, std::string("busy"));
    int held = open(going.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    WriteFileBytes("zelvanor.top.saving-notes", std::string("mine"));  // not a save's name

    EXPECT_EQ(Save("zelvanor.top", "new!", false), IoOk);
    EXPECT_EQ(ReadFileText("zelvanor.top"), "new!");
    EXPECT_EQ(ReadFileText("zelvanor.top.saving-notes"), "mine");
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"zelvanor.top", going, "zelvanor.top.saving-notes"}));
    close(held);
    EXPECT_EQ(Save("zelvanor.top", "new!", false), IoOk);
    EXPECT_EQ(Names(), (std::vector<std::string>{"zelvanor.top", "zelvanor.top.saving-notes"}));
}

TEST_F(Files, IoCheckEndsTheProgramNamingTheFailure) {
    Script script;
    bool after = false;
    EXPECT_EQ(script.Run([&] {
        DosFile file;
        FileOpen(file, "zelvanor.top", 260);
        IoCheck();
        after = true;
    }),
              ScriptEnded);
    EXPECT_FALSE(after);
    EXPECT_EQ(script.exitCode, IoFileNotFound);
    EXPECT_EQ(script.errorOutput, "zelvanor: error 2 opening \"zelvanor.top\"\n");

    Script quiet;
    EXPECT_EQ(quiet.Run([&] { IoCheck(); }), ScriptReturned);
    EXPECT_EQ(quiet.errorOutput, "");
}

TEST_F(Files, EndingWhileWritingLeavesTheOldFile) {
    WriteFileBytes("zelvanor.top", std::string("old!"));
    Script script;
    script.Run([&] {
        DosFile file;
        FileCreate(file, "zelvanor.top", 4);
        FileWrite(file, "new!");
        EndProgram(0);
    });
    EXPECT_EQ(script.exitCode, 0);
    EXPECT_EQ(ReadFileText("zelvanor.top"), "old!");
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});
}

// On every file system, those without an exclusive rename too.
TEST_F(Files, RenameNeverReplacesAFile) {
    for (const FileSystem& system : fileSystems) {
        SCOPED_TRACE(system.what);
        Emulate(system);
        for (const char* name : {"a", "b", "c", "d"}) std::filesystem::remove_all(name);
        WriteFileBytes("a", "old a");
        WriteFileBytes("b", "old b");
        std::filesystem::create_directory("d");
        struct Case {
            const char* from;
            const char* to;
            uint16_t result;
        };
        const Case cases[] = {
            {"a", "b", IoFileExists},         // the name is taken: both stay
            {"a", "d", IoFileExists},         // by a directory too
            {"absent", "c", IoFileNotFound},  //
            {"a", "missing/c", IoPathNotFound}, {"a", "c", IoOk},
        };
        for (const Case& c : cases) {
            FileRename(c.from, c.to);
            EXPECT_EQ(TakeIoResult(), c.result) << c.from << " -> " << c.to;
        }
        EXPECT_EQ(ReadFileText("b"), "old b");
        EXPECT_EQ(ReadFileText("c"), "old a");
        EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c", "d"}));
    }
}

// ---------------------------------------------------------------- the routine itself

namespace fs = std::filesystem;

// A screenshot's way: one file, tried under names until one is free. A taken
// name, a file or a link that leads nowhere, is left as it is and the file
// stays whole for the next name.
TEST_F(Files, AnExclusiveSaveTriesNamesUntilOneIsFree) {
    for (const FileSystem& system : fileSystems) {
        SCOPED_TRACE(system.what);
        fs::remove_all("shots");
        fs::create_directory("shots");
        WriteFileBytes("shots/0", std::string("earlier"));
        fs::create_symlink("nowhere", "shots/1");
        fileCalls = SystemFileCalls();
        Emulate(system);
        WholeSave save;
        SaveFailure failure;
        ASSERT_TRUE(SaveBegin(save, "shots/0", SaveExclusive, failure));
        SaveWrite(save, "the picture", 11);
        EXPECT_EQ(SavePutAs(save, "shots/0", failure), SaveNameTaken);
        EXPECT_EQ(failure.error, EEXIST);
        EXPECT_EQ(SavePutAs(save, "shots/1", failure), SaveNameTaken);
        EXPECT_EQ(SavePutAs(save, "shots/2", failure), SavePlaced);
        EXPECT_EQ(ReadFileText("shots/0"), "earlier");
        EXPECT_TRUE(fs::is_symlink("shots/1"));
        EXPECT_FALSE(fs::exists("shots/nowhere"));
        EXPECT_EQ(ReadFileText("shots/2"), "the picture");
        EXPECT_EQ(Names("shots"), (std::vector<std::string>{"0", "1", "2"}))
            << "no temporary file left";
    }
}

// A write that fails (a full disk, made with a file-size limit) is told at
// the end, as a write fault, and the old file stays.
TEST_F(Files, AFailedWriteIsToldAtTheEndAndTheOldFileStays) {
    WriteFileBytes("settings.conf", std::string("old"));
    const std::string text(4096, 'n');
    SaveFailure failure;
    bool done = true;
    OnAFullDisk([&] {
        done = SaveWhole("settings.conf", SaveReplacing, text.data(), text.size(), failure);
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(failure.stage, SaveWriting);
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_EQ(ReadFileText("settings.conf"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.conf"});
}

// What the replaced calls of a save did, in order: each sync named by what it
// made durable (the temporary with its size, the memory of a rewrite in
// place, the file rewritten, the directory), each rename by its new name.
std::vector<std::string> saveSteps;

std::string Synced(int descriptor) {
    struct stat info {};
    fstat(descriptor, &info);
    if (S_ISDIR(info.st_mode)) return "sync the directory";
    char path[PATH_MAX] = {};
    readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), path, sizeof path - 1);
    if (std::strstr(path, ".saving-"))
        return "sync the temporary of " + std::to_string(info.st_size) + " bytes";
    if (std::strstr(path, "memfd:")) return "sync the memory";
    return "sync " + fs::path(path).filename().string();
}

void WatchSaveSteps() {
    saveSteps.clear();
    fileCalls.fsync = [](int descriptor) {
        saveSteps.push_back(Synced(descriptor));
        return fsync(descriptor);
    };
    fileCalls.rename = [](const char* from, const char* to) {
        saveSteps.push_back(std::string("rename to ") + to);
        return rename(from, to);
    };
    fileCalls.renameNoReplace = [](const char* from, const char* to) {
        saveSteps.push_back(std::string("rename to ") + to);
        return SystemFileCalls().renameNoReplace(from, to);
    };
}

// A save is durable before it takes the name, and its name after: the bytes
// written, the file synced, the rename, the directory synced; a rewrite in
// place syncs the old file once it is rewritten.
TEST_F(Files, TheSaveSyncsTheFileBeforeItsNameAndTheDirectoryAfter) {
    struct Case {
        const char* what;
        SaveHow how;
        bool directoryTakesNoFile;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"replacing",
         SaveReplacing,
         false,
         {"sync the temporary of 5 bytes", "rename to zelvanor.top", "sync the directory"}},
        {"a new name",
         SaveExclusive,
         false,
         {"sync the temporary of 5 bytes", "rename to new.top", "sync the directory"}},
        {"in place",
         SaveReplacing,
         true,
         {"sync the memory", "sync zelvanor.top", "sync the directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("zelvanor.top", std::string("old table"));
        WatchSaveSteps();
        if (c.directoryTakesNoFile) {
            fileCalls.open = [](const char* path, int flags, mode_t mode) {
                if (std::strstr(path, ".saving-")) {
                    errno = EACCES;
                    return -1;
                }
                return open(path, flags, mode);
            };
        }
        const std::string name = c.how == SaveExclusive ? "new.top" : "zelvanor.top";
        SaveFailure failure;
        EXPECT_TRUE(SaveWhole(name, c.how, "table", 5, failure));
        EXPECT_EQ(saveSteps, c.steps);
        EXPECT_EQ(ReadFileText(name), "table");
        fileCalls = SystemFileCalls();
        fs::remove("new.top");
    }
}

// A sync that fails (an I/O error of the disk) fails the save as a write
// would: the old file stays, a new name stays free, nothing is left beside.
TEST_F(Files, AFailedSyncFailsTheSaveAndKeepsTheOldFile) {
    for (SaveHow how : {SaveReplacing, SaveExclusive}) {
        SCOPED_TRACE(how);
        WriteFileBytes("zelvanor.top", std::string("old table"));
        WatchSaveSteps();
        fileCalls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
        const std::string name = how == SaveExclusive ? "new.top" : "zelvanor.top";
        SaveFailure failure;
        EXPECT_FALSE(SaveWhole(name, how, "table", 5, failure));
        EXPECT_EQ(failure.stage, SaveWriting);
        EXPECT_EQ(failure.error, EIO);
        EXPECT_EQ(saveSteps, std::vector<std::string>{});
        EXPECT_EQ(ReadFileText("zelvanor.top"), "old table");
        EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});
        fileCalls = SystemFileCalls();
    }
}

// A save dropped before its end (a program ended meanwhile) changes nothing,
// whether it was written aside or in memory for a rewrite in place.
TEST_F(Files, ADroppedSaveChangesNothing) {
    for (bool directoryTakesNoFile : {false, true}) {
        SCOPED_TRACE(directoryTakesNoFile);
        if (directoryTakesNoFile) {
            fileCalls.open = [](const char* path, int flags, mode_t mode) {
                if (std::strstr(path, ".saving-")) {
                    errno = EACCES;
                    return -1;
                }
                return open(path, flags, mode);
            };
        }
        WriteFileBytes("zelvanor.top", std::string("old table"));
        WholeSave save;
        SaveFailure failure;
        ASSERT_TRUE(SaveBegin(save, "zelvanor.top", SaveReplacing, failure));
        EXPECT_EQ(save.temp.empty(), directoryTakesNoFile);
        SaveWrite(save, "new", 3);
        SaveAbandon(save);
        SaveAbandon(save);  // a second drop (the program's exit) finds nothing more to do
        EXPECT_EQ(ReadFileText("zelvanor.top"), "old table");
        EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});
    }
}

// A directory where the file should go is found at the start, before a game
// is played or a file written: a recording onto a directory is refused at once.
TEST_F(Files, ADirectoryInTheWayIsRefusedAtTheStart) {
    fs::create_directories("recordings/old");
    fs::create_symlink("recordings", "link");
    for (const char* name : {"recordings", "link", "recordings/"}) {
        SCOPED_TRACE(name);
        WholeSave save;
        SaveFailure failure;
        EXPECT_FALSE(SaveBegin(save, name, SaveReplacing, failure));
        EXPECT_EQ(failure.stage, SaveCreating);
        EXPECT_EQ(failure.error, EISDIR);
        EXPECT_EQ(save.descriptor, -1);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"link", "recordings"}));
    EXPECT_EQ(Names("recordings"), std::vector<std::string>{"old"});
}

// What a killed save left beside one file is removed by the next save of that
// file, and only of that file: a save of another name beside it, even one
// whose name begins the same, leaves it.
TEST_F(Files, AKilledSavesLeftoverGoesWithTheNextSaveOfItsFile) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WholeSave save;
        SaveFailure failure;
        if (SaveBegin(save, "niveau.007", SaveReplacing, failure)) SaveWrite(save, "half", 4);
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = Names();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind("niveau.007.saving-", 0), 0u) << left[0];

    SaveFailure failure;
    for (const char* other : {"niveau.00", "niveau.0070", "other/niveau.007"}) {
        fs::create_directories(
            fs::path(other).parent_path().empty() ? "." : fs::path(other).parent_path());
        ASSERT_TRUE(SaveWhole(other, SaveReplacing, "x", 1, failure)) << other;
        EXPECT_TRUE(fs::exists(left[0])) << "removed by a save of " << other;
    }
    ASSERT_TRUE(SaveWhole("niveau.007", SaveReplacing, "whole", 5, failure));
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_EQ(ReadFileText("niveau.007"), "whole");
}
