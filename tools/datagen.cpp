// zelvanor-datagen LEVELSOURCES OUTDIR: writes the game's installation data:
// the sprite sheet, the title, the intro film, the backgrounds and the levels;
// with --icons, the desktop icons.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "levels/codes.h"
#include "levels/level.h"
#include "tools/art.h"
#include "tools/icons.h"
#include "tools/levels_text.h"
#include "tools/picture.h"

namespace fs = std::filesystem;

namespace {

bool WritePicture(const fs::path& path, const Picture& picture) {
    if (WriteFileBytes(path.string(), EncodePcx(picture))) return true;
    std::cerr << path.string() << ": cannot write the file\n";
    return false;
}

// Level sources are named NNN.txt; they must number the levels from 1 without a
// gap, since the game ends at the first missing level file.
bool CompileLevels(const fs::path& sources, const fs::path& out) {
    std::vector<std::pair<int, fs::path>> levels;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sources, ec)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".txt") continue;
        if (stem.empty() || stem.size() > 3 ||
            !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            std::cerr << entry.path().string() << ": a level source is named NNN.txt\n";
            return false;
        }
        levels.emplace_back(std::stoi(stem), entry.path());
    }
    if (ec) {
        std::cerr << sources.string() << ": cannot list the level sources\n";
        return false;
    }
    std::sort(levels.begin(), levels.end());
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].first != static_cast<int>(i) + 1) {
            std::cerr << levels[i].second.string() << ": level " << i + 1 << " is missing\n";
            return false;
        }
        std::vector<uint8_t> text;
        if (!ReadFileBytes(levels[i].second.string(), text)) {
            std::cerr << levels[i].second.string() << ": cannot read the file\n";
            return false;
        }
        LevelRecord level;
        TextError error;
        if (!LevelFromText({reinterpret_cast<const char*>(text.data()), text.size()}, level,
                           error)) {
            std::cerr << FormatTextError(levels[i].second.string(), error) << "\n";
            return false;
        }
        std::vector<uint8_t> bytes(LevelRecordSize);
        LevelToBytes(level, bytes.data());
        const fs::path file = out / LevelFileName(static_cast<uint16_t>(levels[i].first));
        if (!WriteFileBytes(file.string(), bytes)) {
            std::cerr << file.string() << ": cannot write the file\n";
            return false;
        }
    }
    return true;
}

// A picture of a level as the game shows it: the background at palette
// entries 40 to 255, the sheet's bricks, a ball and the paddle over it.
Picture LevelPreview(const fs::path& levelFile, int backgroundNumber) {
    Picture sheet, screen;
    MakeSpriteSheet(sheet);
    MakeBackground(backgroundNumber, screen);
    for (int i = 215; i >= 0; --i)
        for (int c = 0; c < 3; ++c) screen.palette[3 * (40 + i) + c] = screen.palette[3 * i + c];
    std::copy(sheet.palette, sheet.palette + 3 * 40, screen.palette);
    for (uint8_t& v : screen.pixels) v = static_cast<uint8_t>(v + 40);
    auto copy = [&](int sx, int sy, int w, int h, int dx, int dy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (sheet.At(sx + x, sy + y) != 0)
                    screen.Put(dx + x, dy + y, sheet.At(sx + x, sy + y));
    };
    std::vector<uint8_t> bytes;
    LevelRecord level{};
    if (ReadFileBytes(levelFile.string(), bytes) && bytes.size() >= LevelRecordSize)
        LevelFromBytes(bytes.data(), level);
    for (int c = 0; c < FieldColumns; ++c)
        for (int r = 1; r <= FieldRows; ++r)
            if (const int k = Cell(level, c, r))
                copy((k - 1) % 16 * 20, (k - 1) / 16 * 10, 20, 10, 20 * c, 10 * r);
    FillRect(screen, 0, 0, PictureWidth, 10, 0);
    // The status line as the game draws it, for a player named JOUEUR.
    const std::string name = levelFile.filename().string();
    const uint16_t number =
        static_cast<uint16_t>(std::atoi(name.substr(name.rfind('.') + 1).c_str()));
    const std::string items[5][2] = {{"0", "JOUEUR : 1250."},
                                     {"100", "V : 02."},
                                     {"150", "L : " + std::to_string(number) + "."},
                                     {"200", "P : " + MakeLevelCode(number) + "."},
                                     {"260", "T : 00287."}};
    for (auto& item : items) DrawText5(screen, std::atoi(item[0].c_str()) + 1, 3, item[1], 38);
    copy(5, 160, 7, 7, 163, 150);
    copy(21, 160, 13, 6, 90, 120);
    copy(0, 171, 1, 5, 150, 190);
    copy(1, 171, 18, 5, 151, 190);
    copy(319, 171, 1, 5, 169, 190);
    return screen;
}

// The icons of the game and the editor at every size of the icon theme:
// OUTDIR/NxN/zelvanor.png and OUTDIR/NxN/zelvanor-editor.png.
bool WriteIcons(const fs::path& out) {
    for (int size : IconSizes) {
        const fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size));
        std::error_code ec;
        fs::create_directories(dir, ec);
        for (auto [kind, name] :
             {std::pair{IconGame, "zelvanor.png"}, std::pair{IconEditor, "zelvanor-editor.png"}}) {
            if (!WriteFileBytes((dir / name).string(),
                                EncodePngRgba(size, size, MakeIcon(kind, size)))) {
                std::cerr << (dir / name).string() << ": cannot write the file\n";
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--preview") {
        // zelvanor-datagen --preview LEVELFILE OUT.pcx [BACKGROUND]: the pictures
        // of the README and of the pack's contact sheet, on background 3 or the one given
        const int background = argc == 5 ? std::clamp(std::atoi(argv[4]), 1, 10) : 3;
        return WritePicture(argv[3], LevelPreview(argv[2], background)) ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--manual") {
        // zelvanor-datagen --manual OUTDIR: the labelled pictures of docs/manual.md
        Picture sheet, picture;
        MakeSpriteSheet(sheet);
        const fs::path out = argv[2];
        bool ok = true;
        MakeCapsuleChart(sheet, picture);
        ok = ok && WritePicture(out / "capsules.pcx", picture);
        MakeBrickChart(sheet, picture);
        ok = ok && WritePicture(out / "bricks.pcx", picture);
        MakeStatusLineChart(sheet, picture);
        ok = ok && WritePicture(out / "status-line.pcx", picture);
        MakeEditorBarChart(sheet, picture);
        ok = ok && WritePicture(out / "editor-bar.pcx", picture);
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--icons") return WriteIcons(argv[2]) ? 0 : 1;
    if (argc != 3) {
        std::cerr << "usage: zelvanor-datagen LEVELSOURCES OUTDIR\n"
                     "       zelvanor-datagen --preview LEVELFILE OUT.pcx [BACKGROUND]\n"
                     "       zelvanor-datagen --manual OUTDIR\n"
                     "       zelvanor-datagen --icons OUTDIR\n";
        return 2;
    }
    const fs::path sources = argv[1], out = argv[2];
    std::error_code ec;
    for (const char* dir : {"", "film", "fonds", "niveaux"}) fs::create_directories(out / dir, ec);
    if (ec) {
        std::cerr << out.string() << ": cannot make the directory\n";
        return 1;
    }
    // Level files left from an earlier pack would be played after the new
    // one's last level: start the directory afresh.
    for (const auto& entry : fs::directory_iterator(out / "niveaux", ec))
        fs::remove(entry.path(), ec);

    bool ok = CompileLevels(sources, out);
    Picture picture;
    MakeSpriteSheet(picture);
    ok = ok && WritePicture(out / "briks.pcx", picture);
    MakeTitle(picture);
    ok = ok && WritePicture(out / "tamizo.pcx", picture);
    for (int n = 1; ok && n <= FilmFrames; ++n) {
        MakeFilmFrame(n, picture);
        ok = WritePicture(out / "film" / ("film." + NumberText(static_cast<uint16_t>(n))), picture);
    }
    for (int n = 1; ok && n <= BackgroundCount; ++n) {
        MakeBackground(n, picture);
        ok =
            WritePicture(out / "fonds" / ("data." + NumberText(static_cast<uint16_t>(n))), picture);
    }
    return ok ? 0 : 1;
}
