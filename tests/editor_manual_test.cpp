// The manual's picture of the editor's bar, drawn by the data generator,
// against the bar the editor shows when it starts with the generated sheet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "editor/editor.h"
#include "platform/script/script.h"
#include "tools/art.h"
#include "tools/picture.h"

namespace fs = std::filesystem;

namespace {

TEST(ManualPictures, TheEditorBarIsTheEditors) {
    Picture sheet, chart;
    MakeSpriteSheet(sheet);
    MakeEditorBarChart(sheet, chart);

    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("zelvanor-bar-" + std::to_string(getpid()));
    fs::create_directories(dir / "niveaux");
    fs::current_path(dir);
    ASSERT_TRUE(WriteFileBytes("briks.pcx", EncodePcx(sheet)));

    editor = EditorState{};
    Script s;
    s.At(0)
        .TypeLine("BAR")
        .TypeLine("100")
        .TypeLine("5")
        .After(200)
        .RightClick()
        .After(100)
        .Click();
    ASSERT_EQ(s.Run([] { RunEditor(); }), ScriptEnded);
    const uint8_t* screen = s.Screen();
    fs::current_path(previous);
    fs::remove_all(dir);

    // The top ten rows, but for the outline the picture draws round the
    // eraser's blank slot (x 40 to 59) to show where it is.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 320; ++x) {
            if (x >= 40 && x < 60) continue;
            ASSERT_EQ(screen[x + 320 * y], chart.At(x, y)) << "x " << x << " y " << y;
        }
    for (int y = 1; y < 9; ++y)
        for (int x = 40; x < 60; ++x) ASSERT_EQ(chart.At(x, y), 0) << "x " << x << " y " << y;
}

}  // namespace
