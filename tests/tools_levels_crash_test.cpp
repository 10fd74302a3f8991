// The level tool's output against crashes: killed at random moments while it
// builds, it leaves the old level file or the new one, never a broken one, and
// at most one partial file; on a full disk it fails, names the file, keeps the
// old one and leaves nothing half-written.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level.h"
#include "tests/support/crash.h"
#include "tools/levels_files.h"
#include "tools/picture.h"

namespace {

// Judges the level tool by the bytes it leaves in niveau.007, the one target of both sources. The
// first test records the bytes of two good builds, then kills a writer that rebuilds them in turn
// and accepts only one of those two results. The second builds once, fills a small disk, and
// expects the next build to fail with the first result intact. Names are relative, so the current
// directory decides which files are meant.
std::vector<uint8_t> Contents(const std::string& name) {
    std::vector<uint8_t> bytes;
    ReadFileBytes(name, bytes);
    return bytes;
}

void Put(const std::string& name, const std::string& text) {
    WriteFileBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Fills rows 1 to 17 with one cell character and leaves the rows below empty, so two sources that
// differ in cell give records that differ in most of the grid and a mixture matches neither.
std::string Source(const std::string& name, char cell) {
    std::string text = "NAME: " + name + "\nTIME: 200\nFREQUENCY: 5\nGRID:\n";
    for (int r = 1; r <= FieldRows; ++r)
        text += (r <= 17 ? std::string(16, cell) : std::string(16, '.')) + "\n";
    return text;
}

int Build(const char* source, std::string* errors = nullptr) {
    std::ostringstream err;
    const int code = BuildLevelFile(source, "niveau.007", err);
    if (errors) *errors = err.str();
    return code;
}

bool IsSourceOrTarget(const std::string& name) {
    return name == "a.txt" || name == "b.txt" || name == "niveau.007";
}

}  // namespace

TEST(LevelToolCrash, KilledWhileBuildingLeavesTheOldOrTheNewFile) {
    ScratchDir dir;
    Put("a.txt", Source("AAA", '1'));
    Put("b.txt", Source("BBB", '2'));
    ASSERT_EQ(Build("a.txt"), 0);
    const std::vector<uint8_t> a = Contents("niveau.007");
    ASSERT_EQ(Build("b.txt"), 0);
    const std::vector<uint8_t> b = Contents("niveau.007");
    // Measured here so that the time given to the kills below follows the speed of the machine.
    const int buildUs = WriteTimeUs([] { Build("a.txt"); });
    std::mt19937 random(5);
    for (int trial = 0; trial < 150; ++trial) {
        KillWhileWriting(
            [] {
                // Has no exit of its own: only the kill ends it.
                for (;;) {
                    Build("a.txt");
                    Build("b.txt");
                }
            },
            random, 8 * buildUs);
        const std::vector<uint8_t> now = Contents("niveau.007");
        ASSERT_TRUE(now == a || now == b) << "a broken level file, trial " << trial;
        // Nothing in this loop deletes files between trials, so the limit of one also shows that
        // leftovers of earlier kills do not pile up.
        const auto others = OtherNames(".", IsSourceOrTarget);
        ASSERT_LE(others.size(), 1u) << "trial " << trial;
    }
}

TEST(LevelToolCrash, AFullDiskKeepsTheOldFile) {
    ScratchDir dir;
    std::filesystem::create_directory("disk");
    // The lambda reports by its returned text: empty means success, otherwise it says what went
    // wrong. A verdict without a value means the disk could not be set up, and the test is
    // skipped.
    auto verdict = OnSmallDisk("disk", 64 * 1024, [&]() -> std::string {
        std::filesystem::current_path("disk");
        Put("a.txt", Source("AAA", '1'));
        Put("b.txt", Source("BBB", '2'));
        if (Build("a.txt") != 0) return "the first build failed";
        const std::vector<uint8_t> old = Contents("niveau.007");
        // Comes after the sources and the first build, which need the space; only the second build
        // is to meet the full disk.
        FillDisk("filler");
        std::string errors;
        if (Build("b.txt", &errors) != 1) return "the build did not fail";
        if (errors.find("niveau.007") == std::string::npos) return "no clear error: " + errors;
        if (Contents("niveau.007") != old) return "the old level file is gone";
        auto others = OtherNames(
            ".", [](const std::string& n) { return IsSourceOrTarget(n) || n == "filler"; });
        if (!others.empty()) return "left behind: " + others.front();
        return {};
    });
    if (!verdict) GTEST_SKIP() << "no private mount on this machine";
    EXPECT_EQ(*verdict, "");
}
