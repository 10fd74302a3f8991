// The routine that saves a file whole, called directly: the tries of an
// exclusive save over several names on every file system, a write failure
// kept for the end, a save dropped half-way, a directory in the way, and the
// leftovers of a killed save, which only the next save of that file removes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/filecalls.h"
#include "platform/files/save_whole.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& directory = ".") {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct SaveWholeTest : ::testing::Test {
    TempDir dir;
    void TearDown() override { fileCalls = SystemFileCalls(); }
};

// The file systems a new file may have to be named on: with an exclusive
// rename, with hard links only, with neither (then the file is written under
// its name by a create that takes only a free name).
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
    fileCalls = SystemFileCalls();
    if (!system.exclusiveRename) {
        fileCalls.renameNoReplace = [](const char*, const char*) {
            errno = EINVAL;
            return -1;
        };
    }
    if (!system.hardLinks) {
        fileCalls.link = [](const char*, const char*) {
            errno = EPERM;
            return -1;
        };
    }
}

// A screenshot's way: one file, tried under names until one is free. A taken
// name, a file or a link that leads nowhere, is left as it is and the file
// stays whole for the next name.
TEST_F(SaveWholeTest, AnExclusiveSaveTriesNamesUntilOneIsFree) {
    for (const FileSystem& system : fileSystems) {
        SCOPED_TRACE(system.what);
        fs::remove_all("shots");
        fs::create_directory("shots");
        WriteFileBytes("shots/0", std::string("earlier"));
        fs::create_symlink("nowhere", "shots/1");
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
TEST_F(SaveWholeTest, AFailedWriteIsToldAtTheEndAndTheOldFileStays) {
    WriteFileBytes("settings.conf", std::string("old"));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const std::string text(4096, 'n');
    SaveFailure failure;
    const bool done = SaveWhole("settings.conf", SaveReplacing, text.data(), text.size(), failure);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(done);
    EXPECT_EQ(failure.stage, SaveWriting);
    EXPECT_EQ(failure.error, EFBIG);
    EXPECT_EQ(ReadFileText("settings.conf"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.conf"});
}

// A save dropped before its end (a program ended meanwhile) changes nothing,
// whether it was written aside or in memory for a rewrite in place.
TEST_F(SaveWholeTest, ADroppedSaveChangesNothing) {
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
TEST_F(SaveWholeTest, ADirectoryInTheWayIsRefusedAtTheStart) {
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
TEST_F(SaveWholeTest, AKilledSavesLeftoverGoesWithTheNextSaveOfItsFile) {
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

}  // namespace
