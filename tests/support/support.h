// Helpers for every test: reading texts back from a page, a scratch
// directory, and small writers of pictures and files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The characters drawn by DrawText at (x, y): `count` cells, six pixels apart.
// A cell is read as the glyph whose set cells are exactly its non-zero pixels;
// ' ' for a cell with no pixel set, '#' for a cell matching no glyph. Pixels
// off the page read as 0.
std::string ReadScreenText(const uint8_t* page, int x, int y, int count);

// Whether `text` is drawn anywhere on the page (at any x, y, same cell
// spacing as DrawText). Spaces in `text` must be blank cells.
bool PageHasText(const uint8_t* page, std::string_view text);

// Environment variables put back as they were (set or unset) when the test
// ends, even by a failed assertion.
class KeptEnvironment {
  public:
    KeptEnvironment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            kept.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~KeptEnvironment() {
        for (const auto& [name, value] : kept)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    KeptEnvironment(const KeptEnvironment&) = delete;
    KeptEnvironment& operator=(const KeptEnvironment&) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
};

// A fresh temporary directory that is the current directory for the helper's
// life; the previous current directory is restored and the directory removed.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;      // absolute
    std::string previous;  // the current directory before
};

// A 320x200 version-5 PCX file: a 128-byte header, rows run-length encoded
// (runs stop at the end of each row, as picture programs write them), the
// marker byte 12 and the 768-byte palette (8 bits a component).
std::vector<uint8_t> EncodePcx(const uint8_t* pixels64000, const uint8_t* palette768);
void WritePcx(const std::string& path, const uint8_t* pixels64000, const uint8_t* palette768);

// An all-transparent sprite sheet, briks.pcx, in the current directory: both
// programs stop at once without one.
void WriteBlankSpriteSheet();

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFileBytes(const std::string& path, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Every file under the current directory, by path, with its contents: what
// a replay must leave as it found.
std::map<std::string, std::vector<uint8_t>> FilesHere();
std::string ReadFileText(const std::string& path);  // the same bytes as text
bool FileExists(const std::string& path);

// Polls as the editor does, a pass every 5 ms, until the helper has ended or
// `passes` have gone by: what it wrote.
std::string OutputOfHelper(int passes);
