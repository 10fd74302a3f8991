// Screenshots against crashes: killed at random moments while it writes, the
// program leaves whole pictures only and at most one temporary file, which
// the next screenshot removes; on a full disk the screenshot fails with error
// 101 and leaves nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/desktop/screenshot.h"
#include "tests/support/crash.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Contents(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

struct Picture {
    std::vector<uint8_t> page = std::vector<uint8_t>(64000);
    uint8_t rgb[768];
    Picture() {
        for (size_t i = 0; i < page.size(); ++i) page[i] = uint8_t(i * 31 / 7);
        for (int i = 0; i < 768; ++i) rgb[i] = uint8_t(i * 5);
    }
};

bool IsScreenshot(const std::string& name) {
    return name.size() == 16 && name.compare(0, 9, "zelvanor-") == 0 &&
           name.compare(12, 4, ".png") == 0;
}

}  // namespace

TEST(ScreenshotCrash, KilledWhileWritingLeavesWholePicturesOnly) {
    ScratchDir dir;
    static const Picture picture;
    const std::vector<uint8_t> whole = EncodePng(picture.page.data(), picture.rgb);
    std::string error;
    const int writeUs =
        WriteTimeUs([&] { WriteScreenshot(picture.page.data(), picture.rgb, error); });
    std::mt19937 random(3);
    int pictures = 0;
    for (int trial = 0; trial < 80; ++trial) {
        for (const auto& entry : fs::directory_iterator("."))
            if (IsScreenshot(entry.path().filename().string())) fs::remove(entry.path());
        KillWhileWriting(
            [] {
                std::string ignored;
                for (;;) WriteScreenshot(picture.page.data(), picture.rgb, ignored);
            },
            random, 3 * writeUs);
        for (const auto& entry : fs::directory_iterator(".")) {
            if (!IsScreenshot(entry.path().filename().string())) continue;
            ++pictures;
            ASSERT_EQ(Contents(entry.path()), whole)
                << entry.path() << " is broken, trial " << trial;
        }
        // At most the killed writer's temporary file, which the next
        // screenshot (of another process) removes.
        ASSERT_LE(OtherNames(".", IsScreenshot).size(), 1u) << "trial " << trial;
    }
    // Kills fall at random: on a busy machine few pictures finish, but some
    // must, or no kill fell in the middle of one.
    EXPECT_GT(pictures, 2) << "the writers were killed too soon";
    WriteScreenshot(picture.page.data(), picture.rgb, error);
    EXPECT_EQ(OtherNames(".", IsScreenshot), std::vector<std::string>{});
}

TEST(ScreenshotCrash, AFullDiskLeavesNothingBehind) {
    ScratchDir dir;
    fs::create_directory("disk");
    // From no room at all to room for all but the last bytes of the picture.
    for (size_t room : {size_t(0), size_t(4096), size_t(100000), size_t(188416)}) {
        SCOPED_TRACE(room);
        auto verdict = OnSmallDisk("disk", 256 * 1024, [room]() -> std::string {
            fs::current_path("disk");
            { std::ofstream("zelvanor-000.png") << "earlier"; }
            FillDisk("filler");
            // Give back `room` bytes of the filler.
            fs::resize_file("filler", fs::file_size("filler") - room);
            Picture picture;
            std::string error;
            if (!WriteScreenshot(picture.page.data(), picture.rgb, error).empty())
                return "the screenshot was written";
            if (error.find("error 101") == std::string::npos) return "no clear error: " + error;
            if (Contents("zelvanor-000.png") !=
                std::vector<uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'})
                return "the earlier screenshot changed";
            auto others = OtherNames(
                ".", [](const std::string& n) { return n == "zelvanor-000.png" || n == "filler"; });
            if (!others.empty()) return "left behind: " + others.front();
            return {};
        });
        if (!verdict) GTEST_SKIP() << "no private mount on this machine";
        EXPECT_EQ(*verdict, "");
    }
}
