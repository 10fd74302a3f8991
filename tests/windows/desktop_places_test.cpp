// Where the player's files go on Windows: %APPDATA%\Zelvanor, or beside the
// program when a file "portable" is there; the settings in the same folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/gamedir.h"
#include "platform/desktop/settings.h"
#include "platform/program_directory.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowsPlaces, AppDataUnlessPortable) {
    const fs::path program = ProgramDirectory();
    ASSERT_FALSE(program.empty());
    ASSERT_TRUE(fs::exists(program / fs::path("desktop_places_test.exe")));
    const char* saved = std::getenv("APPDATA");
    const std::string appData = saved ? saved : "";
    const fs::path portable = program / "portable";
    fs::remove(portable);

    _putenv_s("APPDATA", "C:\\Users\\player\\AppData\\Roaming");
    EXPECT_EQ(GameDirectory(), fs::path("C:\\Users\\player\\AppData\\Roaming") / "Zelvanor");
    EXPECT_EQ(SettingsFile(), GameDirectory() / "zelvanor.conf");
    _putenv_s("APPDATA", "relative");  // not a place: the system's own folder
    EXPECT_TRUE(GameDirectory().is_absolute());
    EXPECT_EQ(GameDirectory().filename(), "Zelvanor");

    std::ofstream(portable).put('\n');
    EXPECT_EQ(GameDirectory(), program / "Zelvanor");
    EXPECT_EQ(SettingsFile(), program / "Zelvanor" / "zelvanor.conf");
    fs::remove(portable);
    _putenv_s("APPDATA", appData.c_str());
}

}  // namespace
