// The real machine's command-line options: what is taken out, what is left for
// the program, and which lines are refused.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zelvanor");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(SdlOptions, AcceptedLines) {
    struct Case {
        std::vector<const char*> args;
        int scale;
        bool fullscreen;
        bool aspect;
        int rate;
        std::vector<std::string> rest;
    };
    const Case cases[] = {
        {{}, 0, false, true, 70, {}},
        {{"fonds"}, 0, false, true, 70, {"fonds"}},
        {{"--scale", "3", "fonds"}, 3, false, true, 70, {"fonds"}},
        {{"fonds", "--scale=16"}, 16, false, true, 70, {"fonds"}},
        {{"--fullscreen", "--no-aspect"}, 0, true, false, 70, {}},
        {{"--rate", "0"}, 0, false, true, 0, {}},
        {{"--rate=140", "a", "b"}, 0, false, true, 140, {"a", "b"}},
        // After "--" everything is the program's, even what looks like an option.
        {{"--", "--scale", "-x"}, 0, false, true, 70, {"--scale", "-x"}},
        // A lone "-" is an argument (a directory could be named so).
        {{"-"}, 0, false, true, 70, {"-"}},
    };
    for (const Case& c : cases) {
        CommandLine o = Parse(c.args);
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.scale, c.scale);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.aspect, c.aspect);
        EXPECT_EQ(o.rate, c.rate);
        EXPECT_EQ(o.rest, c.rest);
        EXPECT_FALSE(o.help);
        EXPECT_FALSE(o.version);
    }
}

// What the command line gave is what overrides the settings file and is kept in it.
TEST(SdlOptions, GivenCommandLineAndTheDataDirectory) {
    struct Case {
        std::vector<const char*> args;
        unsigned given;
        bool fullscreen, aspect;
        std::string dataDir;
    };
    const Case cases[] = {
        {{"fonds"}, 0, false, true, ""},
        {{"--scale", "2", "--rate=35"}, GivenScale | GivenRate, false, true, ""},
        {{"--fullscreen", "--window"}, GivenFullscreen, false, true, ""},  // the last one holds
        {{"--no-aspect", "--aspect"}, GivenAspect, false, true, ""},
        {{"--window", "--no-aspect"}, GivenFullscreen | GivenAspect, false, false, ""},
        {{"--data", "build/data", "fonds"}, 0, false, true, "build/data"},
        {{"--data=/usr/share/games/zelvanor"}, 0, false, true, "/usr/share/games/zelvanor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        CommandLine o = Parse(c.args);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.given, c.given);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.aspect, c.aspect);
        EXPECT_EQ(o.dataDir, c.dataDir);
    }
    EXPECT_NE(Parse({"--data"}).error, "");
    EXPECT_NE(Parse({"--data="}).error, "");
    EXPECT_NE(Parse({"--window=no"}).error, "");
}

TEST(SdlOptions, HelpAndVersion) {
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"-h"}).help);
    EXPECT_TRUE(Parse({"x", "--version"}).version);
    EXPECT_NE(UsageText("zelvanor").find("--scale"), std::string::npos);
    // Where the settings and the screenshots are, in the system's own words.
    const std::string usage = UsageText("zelvanor-editor");
#ifdef _WIN32
    EXPECT_EQ(usage.rfind("Usage: zelvanor-editor.exe ", 0), 0u) << usage;
    for (const char* place : {"%APPDATA%\\Zelvanor\\zelvanor.conf", "portable",
                              "zelvanor-NNN.png in %APPDATA%\\Zelvanor"})
        EXPECT_NE(usage.find(place), std::string::npos) << place;
    EXPECT_EQ(usage.find('$'), std::string::npos) << usage;
    EXPECT_EQ(usage.find('/'), std::string::npos) << usage;
#else
    EXPECT_NE(usage.find("$XDG_CONFIG_HOME/zelvanor/zelvanor.conf"), std::string::npos) << usage;
#endif
}

// --info names the recording to describe; the rest stays the program's.
TEST(SdlOptions, InfoNamesARecording) {
    CommandLine o = Parse({"--info", "game.zrec", "fonds"});
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.info, "game.zrec");
    EXPECT_EQ(o.rest, std::vector<std::string>{"fonds"});
    EXPECT_EQ(Parse({"--info=x.zrec"}).info, "x.zrec");
}

TEST(SdlOptions, RefusedLines) {
    const std::vector<std::vector<const char*>> cases = {
        {"--scale"},        // no number at the end of the line
        {"--scale", "0"},   // below the range
        {"--scale", "17"},  // above it
        {"--scale", "3x"},  // not a whole number
        {"--scale="},       // empty value
        {"--rate", "-1"},
        {"--rate", "99999999999999999999"},  // does not fit
        {"--fullscreen=yes"},                // a flag takes no value
        {"--zoom", "2"},                     // unknown
        {"-x"},
        {"--info"},                                  // no file
        {"--info", "a.zrec", "--replay", "b.zrec"},  // one recording at a time
    };
    for (const auto& args : cases) {
        CommandLine o = Parse(args);
        SCOPED_TRACE(args[0] + std::string(args.size() > 1 ? std::string(" ") + args[1] : ""));
        EXPECT_NE(o.error, "");
        EXPECT_EQ(o.error.find('\n'), std::string::npos);  // one line
    }
}

}  // namespace
