// The level tool's two commands, show and build, over files: what
// zelvanor-levels runs, kept here so that tests can run them too.
#include "tools/levels_files.h"

#include <vector>

#include "levels/level.h"
#include "platform/files/save_whole.h"
#include "tools/levels_text.h"
#include "tools/picture.h"

// Faults and warnings go to `err` alone, so `out` holds nothing but level text that BuildLevelFile
// can read back.
int ShowLevelFile(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        err << path << ": cannot read the file\n";
        return 1;
    }
    // LevelFromBytes gets a bare pointer and no length, so a short file has to be refused here. A
    // longer one is only warned about.
    if (bytes.size() < LevelRecordSize) {
        err << path << ": " << bytes.size() << " bytes, a level file holds " << LevelRecordSize
            << "\n";
        return 1;
    }
    if (bytes.size() > LevelRecordSize)
        err << path << ": warning: the game reads only the first " << LevelRecordSize << " of its "
            << bytes.size() << " bytes\n";
    LevelRecord level;
    LevelFromBytes(bytes.data(), level);
    std::string text;
    std::vector<std::string> warnings;
    // `warnings` serves both outcomes: on success it lists what the text could not carry exactly,
    // on failure the reason there is no text.
    const bool written = LevelToText(level, text, warnings);
    for (const std::string& w : warnings)
        err << path << ": " << (written ? "warning: " : "") << w << "\n";
    if (!written) return 1;
    out << text;
    // Flushing brings a failed write to light now, so that it changes the exit code.
    return out.flush() ? 0 : 1;
}

int BuildLevelFile(const std::string& source, const std::string& target, std::ostream& err) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(source, bytes)) {
        err << source << ": cannot read the file\n";
        return 1;
    }
    LevelRecord level;
    TextError error;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The target is not touched until the text has been read without a fault, so an existing level
    // file survives a faulty source.
    if (!LevelFromText(text, level, error)) {
        err << FormatTextError(source, error) << "\n";
        return 1;
    }
    std::vector<uint8_t> record(LevelRecordSize);
    LevelToBytes(level, record.data());
    // Saved whole, so a failure never leaves half a level.
    SaveFailure failure;
    if (!SaveWhole(target, SaveReplacing, record.data(), record.size(), failure)) {
        err << target << ": cannot write the file\n";
        return 1;
    }
    return 0;
}
