// The files on a Windows disk: DOS numbers, a name taken only when free, a
// whole replace that leaves the old file whole when it cannot be made, the
// leftovers of killed saves and the lock of a save under way, names in UTF-8.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/save_whole.h"
#include "platform/files/wide.h"
#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct WindowsFiles : ::testing::Test {
    TempDir dir;
    void SetUp() override { TakeIoResult(); }
    // One record of `text`, through a create of the given kind.
    static uint16_t Save(const std::string& name, std::string_view text, bool exclusive) {
        DosFile file;
        exclusive ? FileCreateNew(file, name, uint16_t(text.size()))
                  : FileCreate(file, name, uint16_t(text.size()));
        uint16_t result = TakeIoResult();
        if (result != IoOk) return result;
        FileWrite(file, text.data());
        FileClose(file);
        return TakeIoResult();
    }
};

TEST_F(WindowsFiles, CreatesReplacesAndNeverTakesATakenName) {
    WriteFileBytes("niveau.001", "level");
    fs::create_directory("niveaux");
    struct Case {
        const char* name;
        bool exclusive;
        uint16_t result;
    };
    const Case cases[] = {
        {"niveau.001", true, IoFileExists},  // a level is never overwritten
        {"niveaux", true, IoFileExists},     // nor a directory
        {"niveaux", false, IoAccessDenied},  // a directory is not replaced
        {"missing/niveau.002", true, IoPathNotFound},
        {"niveau.002", true, IoOk},
        {"zelvanor.top", false, IoOk},
        {"zelvanor.top", false, IoOk},  // replaced whole
    };
    for (const Case& c : cases) EXPECT_EQ(Save(c.name, "new!", c.exclusive), c.result) << c.name;
    EXPECT_EQ(ReadFileText("niveau.001"), "level");
    EXPECT_EQ(ReadFileText("niveau.002"), "new!");
    EXPECT_EQ(ReadFileText("zelvanor.top"), "new!");
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"niveau.001", "niveau.002", "niveaux", "zelvanor.top"}))
        << "no temporary file left";
}

TEST_F(WindowsFiles, OpenAndRenameGiveTheDosNumbers) {
    WriteFileBytes("a", "old a");
    WriteFileBytes("b", "old b");
    fs::create_directory("d");
    struct Case {
        const char* from;
        const char* to;
        uint16_t result;
    };
    const Case renames[] = {
        {"a", "b", IoFileExists},  // the name is taken: both stay
        {"a", "d", IoFileExists},  // by a directory too
        {"absent", "c", IoFileNotFound}, {"a", "missing/c", IoPathNotFound}, {"a", "c", IoOk},
    };
    for (const Case& c : renames) {
        FileRename(c.from, c.to);
        EXPECT_EQ(TakeIoResult(), c.result) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(ReadFileText("b"), "old b");
    EXPECT_EQ(ReadFileText("c"), "old a");

    struct Open {
        const char* name;
        uint16_t result;
    };
    const Open opens[] = {{"c", IoOk},
                          {"absent", IoFileNotFound},
                          {"missing/x", IoPathNotFound},
                          {"d", IoAccessDenied}};
    for (const Open& o : opens) {
        DosFile file;
        FileOpen(file, o.name, 1);
        EXPECT_EQ(TakeIoResult(), o.result) << o.name;
        if (o.result == IoOk) {
            char bytes[5];
            FileRead(file, bytes);  // one record of one byte
            EXPECT_EQ(TakeIoResult(), IoOk);
            EXPECT_EQ(bytes[0], 'o');
            FileClose(file);
        }
    }
}

// A reader that lets nobody remove the file (as some programs open theirs):
// the replace cannot be made, the old file stays whole and nothing is left.
TEST_F(WindowsFiles, AReplaceThatCannotBeMadeLeavesTheOldFileWhole) {
    WriteFileBytes("zelvanor.top", std::string(260, 'o'));
    HANDLE held = CreateFileW(L"zelvanor.top", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const uint16_t result = Save("zelvanor.top", std::string(260, 'n'), false);
    CloseHandle(held);
    EXPECT_NE(result, IoOk);
    EXPECT_EQ(ReadFileText("zelvanor.top"), std::string(260, 'o'));
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});
}

TEST_F(WindowsFiles, ALeftoverGoesButASaveUnderWayKeepsItsFile) {
    WriteFileBytes("zelvanor.top.saving-99999-0", "killed");
    WholeSave first, second;
    SaveFailure failure;
    ASSERT_TRUE(SaveBegin(first, "zelvanor.top", SaveReplacing, failure));
    EXPECT_FALSE(fs::exists("zelvanor.top.saving-99999-0")) << "the killed save's leftover";
    SaveWrite(first, "first", 5);
    ASSERT_TRUE(SaveBegin(second, "zelvanor.top", SaveReplacing, failure));
    EXPECT_TRUE(fs::exists(first.temp)) << "the lock keeps a save under way";
    SaveWrite(second, "second", 6);
    EXPECT_TRUE(SaveEnd(first, failure));
    EXPECT_TRUE(SaveEnd(second, failure));
    EXPECT_EQ(ReadFileText("zelvanor.top"), "second");
    EXPECT_EQ(Names(), std::vector<std::string>{"zelvanor.top"});
}

TEST_F(WindowsFiles, AnExclusiveSaveTriesAnotherNameWhenOneIsTaken) {
    WriteFileBytes("shot0001.png", "old");
    WholeSave save;
    SaveFailure failure;
    ASSERT_TRUE(SaveBegin(save, "shot0001.png", SaveExclusive, failure));
    SaveWrite(save, "new", 3);
    EXPECT_EQ(SavePutAs(save, "shot0001.png", failure), SaveNameTaken);
    EXPECT_EQ(failure.error, EEXIST);
    EXPECT_EQ(SavePutAs(save, "shot0002.png", failure), SavePlaced);
    EXPECT_EQ(ReadFileText("shot0001.png"), "old");
    EXPECT_EQ(ReadFileText("shot0002.png"), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"shot0001.png", "shot0002.png"}));
}

// UTF-8 in the program, the same name at the system's wide calls.
TEST_F(WindowsFiles, NamesAreUtf8) {
    const std::string name =
        "\xc3\xa9"
        "cran-\xe2\x82\xac.txt";  // écran-€.txt
    SaveFailure failure;
    ASSERT_TRUE(SaveWhole(name, SaveExclusive, "abc", 3, failure));
    EXPECT_NE(GetFileAttributesW(L"\u00e9cran-\u20ac.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(Utf8(Wide(name)), name);
    DosFile file;
    FileOpen(file, name, 3);
    EXPECT_EQ(TakeIoResult(), IoOk);
    FileClose(file);
}

}  // namespace
