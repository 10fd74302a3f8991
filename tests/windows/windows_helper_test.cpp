// Helper programs on Windows: another program started without a shell, its
// arguments given back to it word for word, its whole output gathered
// without waiting, and a program that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "tests/support/support.h"

namespace {

// Made absolute at the start, from where the test runs: the build tree's
// names have no drive, and a test enters a directory on another.
const std::string Tool =
    std::filesystem::absolute(ZELVANOR_BINARY_DIR "/tools/zelvanor-levels.exe").string();
const std::string Level =
    std::filesystem::absolute(ZELVANOR_BINARY_DIR "/data/niveaux/niveau.001").string();

// Twenty seconds for a helper to end: Wine starts a process slowly.
constexpr int HelperPasses = 4000;

TEST(WindowsHelper, GivesItsArgumentsWordForWordAndGathersItsOutput) {
    TempDir dir;
    std::filesystem::create_directory("my folder");
    // Spaces, a backslash, a shell's words: each reaches the tool as the one
    // argument it was, read by no shell.
    for (const std::string name : {"level one", "my folder\\level", "& del level", "%PATH%"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file(Level, name);
        ASSERT_TRUE(StartHelper(Tool, {"show", name}));
        const std::string output = OutputOfHelper(HelperPasses);
        EXPECT_NE(output.find("NAME: "), std::string::npos) << output;
        EXPECT_NE(output.find("GRID:"), std::string::npos) << "the whole output";
        EXPECT_TRUE(std::filesystem::exists(name)) << "no shell read the arguments";
    }
}

TEST(WindowsHelper, OneAtATimeAndNoneThatIsNotThere) {
    EXPECT_FALSE(StartHelper("C:/nowhere/zelvanor-nothing.exe", {}));
    EXPECT_FALSE(StartHelper("zelvanor-nothing-on-the-path", {}));
    ASSERT_TRUE(StartHelper(Tool, {"show", Level}));
    EXPECT_FALSE(StartHelper(Tool, {})) << "one at a time";
    EXPECT_NE(OutputOfHelper(HelperPasses).find("GRID:"), std::string::npos);
}

}  // namespace
