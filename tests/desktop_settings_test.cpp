// The display settings file: its text read and written, a broken or foreign
// file left alone, and how the file meets the command line at start.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/desktop/settings.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zelvanor");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

class SettingsFileTest : public testing::Test {
  protected:
    fs::path dir, file;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zelvanor-settings-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        file = dir / "zelvanor" / "zelvanor.conf";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Starts as a program would, capturing what it says on stderr.
    CommandLine Start(std::vector<const char*> args, std::string& said) {
        CommandLine options = Parse(args);
        testing::internal::CaptureStderr();
        ApplySavedSettings(options, "zelvanor", file);
        said = testing::internal::GetCapturedStderr();
        return options;
    }
};

TEST(SettingsText, ReadBackAndAccepted) {
    const DisplaySettings written{3, true, false, 35, false};
    DisplaySettings read;
    std::string error;
    ASSERT_TRUE(ParseSettings(SettingsText(written), read, error)) << error;
    EXPECT_EQ(read, written);

    struct Case {
        const char* text;
        DisplaySettings expected;
    };
    const Case cases[] = {
        {"", DisplaySettings()},
        {"# only a comment\n\n", DisplaySettings()},
        {"scale=4", {4, false, true, 70}},  // no spaces, no final newline
        {"  rate = 0 \r\nfullscreen = true\r\n", {0, true, true, 0}},  // written on another system
        {"aspect = no\naspect = yes\n", DisplaySettings()},            // the last one holds
        {"scale = 0\n", DisplaySettings()},
        {"scale = 16\nrate = 1000\n", {16, false, true, 1000}},
        {"keep_games = no\n", {0, false, true, 70, false}},
        {"keep_games = yes\n", DisplaySettings()},
        {"\tscale = 2\n\trate\t=\t35\t\n", {2, false, true, 35}},  // indented with tabs
        {"fullscreen = yes\naspect = false\n", {0, true, false, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DisplaySettings s;
        EXPECT_TRUE(ParseSettings(c.text, s, error)) << error;
        EXPECT_EQ(s, c.expected);
    }
}

TEST(SettingsText, RefusedWithTheLineAndLeftAsItWas) {
    const char* cases[] = {
        "scale = 17\n",           // above the range
        "rate = -1\n",            // below it
        "scale = 3x\n",           // not a number
        "fullscreen = maybe\n",   // not yes or no
        "zoom = 2\n",             // not ours
        "[window]\nwidth=640\n",  // another program's file
        "scale 3\n",              // no '='
        "scale =\n",              // no value
        "keep_games = 10\n",      // yes or no
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        DisplaySettings s{5, true, false, 50};
        std::string error;
        EXPECT_FALSE(ParseSettings(text, s, error));
        EXPECT_EQ(s, (DisplaySettings{5, true, false, 50}));
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

TEST_F(SettingsFileTest, WrittenReadAndOverridden) {
    std::string said;
    // No file: the defaults, and nothing written while nothing was given.
    CommandLine o = Start({}, said);
    EXPECT_EQ(o.scale, 0);
    EXPECT_EQ(o.rate, 70);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(said, "");

    // Given on the command line: used and kept.
    o = Start({"--scale", "3", "--no-aspect"}, said);
    EXPECT_EQ(o.scale, 3);
    EXPECT_FALSE(o.aspect);
    DisplaySettings kept;
    std::string error;
    ASSERT_EQ(ReadSettingsFile(file, kept, error), SettingsRead) << error;
    EXPECT_EQ(kept, (DisplaySettings{3, false, false, 70}));

    // The next start uses them; the command line overrides one and keeps the rest.
    o = Start({}, said);
    EXPECT_EQ(o.scale, 3);
    EXPECT_FALSE(o.aspect);
    o = Start({"--scale", "2", "--rate", "140", "fonds"}, said);
    EXPECT_EQ(o.scale, 2);
    EXPECT_FALSE(o.aspect);
    EXPECT_EQ(o.rate, 140);
    EXPECT_EQ(o.rest, std::vector<std::string>{"fonds"});
    ASSERT_EQ(ReadSettingsFile(file, kept, error), SettingsRead);
    EXPECT_EQ(kept, (DisplaySettings{2, false, false, 140}));
    EXPECT_EQ(said, "");

    // Alt+Enter during the run is kept too.
    KeepFullscreenSetting(true);
    ASSERT_EQ(ReadSettingsFile(file, kept, error), SettingsRead);
    EXPECT_EQ(kept, (DisplaySettings{2, true, false, 140}));
    o = Start({"--window"}, said);
    EXPECT_FALSE(o.fullscreen);
    EXPECT_TRUE(o.keepGames);

    // The player turns the keeping of games off by hand: it holds, and a
    // display setting written since keeps it off.
    std::string text = ReadText(file);
    text.replace(text.find("keep_games = yes"), 16, "keep_games = no");
    WriteText(file, text);
    o = Start({"--scale", "4"}, said);
    EXPECT_FALSE(o.keepGames);
    ASSERT_EQ(ReadSettingsFile(file, kept, error), SettingsRead);
    EXPECT_EQ(kept, (DisplaySettings{4, false, false, 140, false}));
}

// A start given what the file holds already, or an Alt+Enter back to the
// kept state, leaves the file as the player wrote it: it is not written again.
TEST_F(SettingsFileTest, WhatTheFileHoldsIsNotWrittenAgain) {
    const std::string mine = "# my settings\nscale = 3\n";
    WriteText(file, mine);
    std::string said;
    Start({"--scale", "3"}, said);
    EXPECT_EQ(ReadText(file), mine);
    KeepFullscreenSetting(false);
    EXPECT_EQ(ReadText(file), mine);
    KeepFullscreenSetting(true);
    EXPECT_NE(ReadText(file).find("fullscreen = yes"), std::string::npos);
    EXPECT_EQ(said, "");
}

// A replay or a timedemo uses what it is given and the file's settings
// for that run only: neither its options nor Alt+Enter reach the file, and
// the next start is as before.
TEST_F(SettingsFileTest, AReplayKeepsNothing) {
    WriteText(file, "scale = 3\nrate = 35\n");
    const std::string before = ReadText(file);
    const std::vector<std::vector<const char*>> runs = {
        {"--replay", "game.zrec", "--rate", "200", "--scale", "2", "--fullscreen"},
        {"--timedemo", "game.zrec", "--no-aspect"},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        std::string said;
        CommandLine o = Start(args, said);
        EXPECT_EQ(said, "");
        EXPECT_EQ(o.scale, o.given & GivenScale ? 2 : 3);
        EXPECT_EQ(o.rate, o.given & GivenRate ? 200 : 35);
        KeepFullscreenSetting(false);
        KeepFullscreenSetting(true);
        EXPECT_EQ(ReadText(file), before);
    }
    // The next start of a game keeps what it is given again.
    std::string said;
    Start({"--rate", "50"}, said);
    EXPECT_NE(ReadText(file).find("rate = 50"), std::string::npos);
}

TEST_F(SettingsFileTest, BrokenOrForeignFileIsToldOnceAndLeftAlone) {
    const std::string cases[] = {
        "scale = 99\n", "<?xml version=\"1.0\"?>\n<settings/>\n",
        std::string("PK\x03\x04\0\0binary", 12),
        std::string(100 * 1024, '#'),  // larger than any settings file
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 12));
        WriteText(file, text);
        std::string said;
        CommandLine o = Start({"--rate", "35"}, said);
        // The defaults, under what the command line gave.
        EXPECT_EQ(o.scale, 0);
        EXPECT_TRUE(o.aspect);
        EXPECT_EQ(o.rate, 35);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(file.string()), std::string::npos) << said;
        KeepFullscreenSetting(true);
        EXPECT_EQ(ReadText(file), text);
    }
    // A directory where the file should be is no settings file either.
    fs::remove(file);
    fs::create_directories(file);
    std::string said;
    Start({"--scale", "2"}, said);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(fs::is_directory(file));
}

// Settings kept in another place (a dotfiles repository) through a link: the
// link stays, and the file it leads to takes the new settings.
#ifndef _WIN32
// Symbolic links are a POSIX matter: Windows gives them to administrators only.
TEST_F(SettingsFileTest, ALinkedFileStaysALink) {
    const fs::path kept = dir / "dotfiles" / "zelvanor.conf";
    WriteText(kept, "scale = 2\n");
    fs::create_directories(file.parent_path());
    fs::create_symlink(kept, file);
    std::string said;
    CommandLine o = Start({"--rate", "35"}, said);
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(said, "");
    EXPECT_TRUE(fs::is_symlink(file));
    DisplaySettings read;
    std::string error;
    ASSERT_EQ(ReadSettingsFile(kept, read, error), SettingsRead) << error;
    EXPECT_EQ(read, (DisplaySettings{2, false, true, 35}));
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1)
        << "no temporary file left";
}
#endif

#ifndef _WIN32
// The XDG places are POSIX only; the Windows places are tested in tests/windows/.
TEST(SettingsPlace, FollowsXdgConfigHome) {
    const KeptEnvironment kept{"XDG_CONFIG_HOME", "HOME"};
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/tmp/conf", 1);
    EXPECT_EQ(SettingsFile(), fs::path("/tmp/conf/zelvanor/zelvanor.conf"));
    setenv("XDG_CONFIG_HOME", "relative/conf", 1);  // not absolute: ignored
    EXPECT_EQ(SettingsFile(), fs::path("/home/player/.config/zelvanor/zelvanor.conf"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFile(), fs::path("/home/player/.config/zelvanor/zelvanor.conf"));
}
#endif

}  // namespace
