// Helper programs: started without a shell, their whole output gathered
// without waiting, one at a time, and a program that is not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/record/recording.h"
#include "platform/script/script.h"
#include "tests/support/support.h"

namespace {

// Ten seconds for a helper to end.
constexpr int HelperPasses = 2000;

TEST(Helper, RunsWithoutAShellAndGathersItsOutput) {
    struct Case {
        std::vector<std::string> arguments;  // to /bin/printf
        std::string output;
    };
    const Case cases[] = {
        {{"%s|", "a b", "$(touch made)", "; touch made", "*"}, "a b|$(touch made)|; touch made|*|"},
        {{"%s\\n", "one", "two"}, "one\ntwo\n"},
        // More than a pipe holds at once: read while the helper still writes.
        {{"%0100000d", "7"}, std::string(99999, '0') + "7"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ASSERT_TRUE(StartHelper("/bin/printf", c.arguments));
        EXPECT_EQ(OutputOfHelper(HelperPasses), c.output);
    }
    EXPECT_FALSE(FileExists("made")) << "no shell read the arguments";
}

// A helper that writes on and on (or far more than a checker writes) costs
// the program no more than the limit: its answer is dropped in one line, and
// it is stopped.
TEST(Helper, OutputPastTheLimitIsDropped) {
    const std::string limit = std::to_string(MaxHelperOutputBytes);
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        size_t kept;  // the bytes given back
    } cases[] = {
        {"/bin/printf", {"%0" + limit + "d", "7"}, MaxHelperOutputBytes},
        {"/bin/printf", {"%0" + std::to_string(MaxHelperOutputBytes + 1) + "d", "7"}, 0},
        {"/usr/bin/yes", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? c.program : c.arguments[0]);
        Script s;
        std::string output = "none";
        ASSERT_EQ(s.Run([&] {
            ASSERT_TRUE(StartHelper(c.program, c.arguments));
            output = OutputOfHelper(HelperPasses);
        }),
                  ScriptReturned);
        EXPECT_EQ(output.size(), c.kept);
        EXPECT_EQ(s.errorOutput, c.kept > 0 ? ""
                                            : std::string(c.program) + ": more than " + limit +
                                                  " bytes of output, more than a helper program "
                                                  "writes: its answer is dropped\n");
        ASSERT_TRUE(StartHelper("/bin/printf", {"next"})) << "the helper was stopped";
        EXPECT_EQ(OutputOfHelper(HelperPasses), "next");
    }
}

TEST(Helper, OneAtATimeAndNoneThatIsNotThere) {
    EXPECT_FALSE(StartHelper("/nowhere/zelvanor-nothing", {}));
    EXPECT_FALSE(StartHelper("zelvanor-nothing-on-the-path", {}));
    std::string output = "left over";
    EXPECT_TRUE(HelperEnded(output)) << "none started";
    EXPECT_EQ(output, "");

    ASSERT_TRUE(StartHelper("/bin/sleep", {"0.3"}));
    EXPECT_FALSE(HelperEnded(output)) << "it never waits";
    EXPECT_FALSE(StartHelper("/bin/printf", {"x"})) << "one at a time";
    EXPECT_EQ(OutputOfHelper(HelperPasses), "");
    // Once it has ended, the next may start; a name without '/' is found on the PATH.
    ASSERT_TRUE(StartHelper("printf", {"again"}));
    EXPECT_EQ(OutputOfHelper(HelperPasses), "again");
}

}  // namespace
