// The game directory: where it is, the checksums its list of shipped files
// holds (those sha256sum wrote before), and a list that points outside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/gamedir.h"
#include "platform/desktop/sha256.h"
#include "tests/support/support.h"
#ifndef _WIN32
#include "tests/support/crash.h"
#endif

namespace fs = std::filesystem;

namespace {

TEST(GameDir, ChecksumsAreSha256sums) {
    struct Case {
        std::string data;
        const char* sum;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: padding spills
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 8));
        EXPECT_EQ(Sha256Hex(c.data.data(), c.data.size()), c.sum);
        // Fed in pieces of odd sizes, as a file is read.
        Sha256 sum;
        for (size_t at = 0; at < c.data.size(); at += 37)
            sum.Add(reinterpret_cast<const uint8_t*>(c.data.data()) + at,
                    std::min<size_t>(37, c.data.size() - at));
        EXPECT_EQ(sum.HexDigest(), c.sum);
    }
}

#ifndef _WIN32
// The XDG places are POSIX only; the Windows places are tested in tests/windows/.
TEST(GameDir, FollowsXdgDataHome) {
    const KeptEnvironment kept{"XDG_DATA_HOME", "HOME"};
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(GameDirectory(), fs::path("/srv/data/zelvanor"));
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(GameDirectory(), fs::path("/home/player/.local/share/zelvanor"));
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(GameDirectory(), fs::path());
}
#endif

// A build tree is no installation: the programs run where they are started.
TEST(GameDir, NoInstalledDataInTheBuildTree) {
    EXPECT_EQ(InstalledData(), fs::path());
}

// A scratch place with the shipped data's directory, "data", in it.
struct GameDirSetUp : testing::Test {
    fs::path work =
        fs::temp_directory_path() / ("zelvanor-gamedir-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(work);
        fs::create_directories(work / "data");
    }
    void TearDown() override { fs::remove_all(work); }
};

// A path into the game directory reaches the program as the name in it, so
// that a recording names no directory of the player's machine; anything
// else (a level's number, a path elsewhere) as it is.
TEST_F(GameDirSetUp, ArgumentsIntoTheGameDirectoryAreNamesInIt) {
    const fs::path game = work / "game";
    fs::create_directories(game / "niveaux");
    fs::create_directories(work / "elsewhere");
    std::ofstream(game / "niveaux" / "niveau.031") << "level";
#ifndef _WIN32
    fs::create_directory_symlink(game, work / "link");
#endif
    const std::string at = game.string(), outside = (work / "elsewhere" / "niveau.031").string();
    struct Case {
        std::string argument;
        std::string given;
    } cases[] = {
        {at + "/niveaux/niveau.031", "niveaux/niveau.031"},
        {at + "/fonds", "fonds"},  // not there (yet): still a name in it
        {at, "."},
        {at + "/niveaux/../niveaux/niveau.031", "niveaux/niveau.031"},
        {"../game/niveaux/niveau.031", "niveaux/niveau.031"},
#ifndef _WIN32
        {(work / "link" / "niveaux" / "niveau.031").string(), "niveaux/niveau.031"},
#endif
        {"niveaux/niveau.031", "niveaux/niveau.031"},
        {"31", "31"},
        {"", ""},
        {outside, outside},
        {"../elsewhere/niveau.031", "../elsewhere/niveau.031"},
        {"/", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(InGameDirectory(c.argument, game), c.given) << c.argument;
}

// A doctored list naming a file outside the game directory, with that file's
// very checksum, must not get it removed.
TEST_F(GameDirSetUp, ListCannotReachOutside) {
    fs::create_directories(work / "game");
    std::ofstream(work / "data" / "briks.pcx") << "sheet";
    std::ofstream(work / "precious") << "mine";
    std::ofstream(work / "game" / ".shipped")
        << Sha256Hex("mine", 4) << "  ../precious\n"
        << Sha256Hex("mine", 4) << "  " << (work / "precious").string() << "\n";
    DataSetUp result = InstallShippedData(work / "data", work / "game");
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(fs::exists(work / "precious"));
    EXPECT_TRUE(fs::exists(work / "game" / "briks.pcx"));

    // Nor one that only the game directory's climb reaches, where the shipped
    // data has no such file.
    fs::create_directories(work / "home" / "game");
    std::ofstream(work / "home" / "treasure") << "mine";
    std::ofstream(work / "home" / "game" / ".shipped") << Sha256Hex("mine", 4) << "  ../treasure\n";
    result = InstallShippedData(work / "data", work / "home" / "game");
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(fs::exists(work / "home" / "treasure"));
}

// A shipped file the player replaced by a link is the player's: an update
// never writes through it (it may lead outside the game directory).
#ifndef _WIN32
// Symbolic links are a POSIX matter: Windows gives them to administrators only.
TEST_F(GameDirSetUp, ALinkIsThePlayersAndNeverWrittenThrough) {
    std::ofstream(work / "data" / "briks.pcx") << "sheet 1";
    ASSERT_EQ(InstallShippedData(work / "data", work / "game").error, "");
    // The player keeps the sheet elsewhere, still the shipped one; then an update comes.
    fs::rename(work / "game" / "briks.pcx", work / "elsewhere.pcx");
    fs::create_symlink(work / "elsewhere.pcx", work / "game" / "briks.pcx");
    std::ofstream(work / "data" / "briks.pcx") << "sheet 2";
    DataSetUp result = InstallShippedData(work / "data", work / "game");
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.kept, std::vector<std::string>{(work / "game" / "briks.pcx").string()});
    EXPECT_TRUE(fs::is_symlink(work / "game" / "briks.pcx"));
    std::ifstream in(work / "elsewhere.pcx");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "sheet 1");
}
#endif

#ifndef _WIN32
// On a full disk (a private tmpfs, which Windows has not) a game directory
// that needs nothing sets up without a word, so the game plays and a replay
// runs; one that needs a file put back says which, and its list of shipped
// files stays whole.
TEST_F(GameDirSetUp, OnAFullDiskOnlyWhatMustBeWrittenFails) {
    struct Case {
        const char* what;
        const char* removed;  // from the game directory before the set-up, or nothing
        const char* error;    // the start of the error, or nothing
    };
    const Case cases[] = {
        {"up to date", nullptr, nullptr},
        {"a shipped level deleted", "niveaux/niveau.001", "niveaux/niveau.001: cannot write"},
    };
    std::ofstream(work / "data" / "briks.pcx") << "sheet";
    fs::create_directories(work / "data" / "niveaux");
    std::ofstream(work / "data" / "niveaux" / "niveau.001") << "level 1";
    fs::create_directories(work / "disk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path disk = work / "disk", game = disk / "game";
        auto verdict = OnSmallDisk(disk.string(), 64 * 1024, [&]() -> std::string {
            DataSetUp first = InstallShippedData(work / "data", game);
            if (!first.error.empty()) return "the first set-up failed: " + first.error;
            std::ifstream in(game / ".shipped");
            const std::string list((std::istreambuf_iterator<char>(in)), {});
            if (c.removed) fs::remove(game / c.removed);
            FillDisk((disk / "filler").string());
            DataSetUp again = InstallShippedData(work / "data", game);
            const std::string expected = c.error ? (game / c.error).string() : "";
            if (again.error.substr(0, expected.size()) != expected ||
                again.error.empty() != !c.error)
                return "the set-up said '" + again.error + "'";
            std::ifstream after(game / ".shipped");
            if (std::string((std::istreambuf_iterator<char>(after)), {}) != list)
                return "the list of shipped files changed";
            return {};
        });
        if (!verdict) GTEST_SKIP() << "no private mount on this machine";
        EXPECT_EQ(*verdict, "");
    }
}
#endif

}  // namespace
