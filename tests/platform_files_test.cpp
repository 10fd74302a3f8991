// Files of records with the DOS result numbers: probes, short reads, atomic
// and exclusive creation, and the run-time error that ends the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/platform.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

struct Files : ::testing::Test {
    TempDir dir;
    void SetUp() override { TakeIoResult(); }
    // The names in the directory, so a leftover temporary file is seen.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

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

    // A full disk, made with a file-size limit: the writes fail when the
    // buffered bytes reach the file, at the latest at the close.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    FileCreate(file, "zelvanor.top", 260);
    uint8_t record[260] = {};
    FileWrite(file, record);
    FileClose(file);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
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
