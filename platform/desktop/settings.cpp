// The settings file: reading, writing, and how it meets the command line.
#include "platform/desktop/settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/files/save_whole.h"

namespace fs = std::filesystem;

namespace {

// What the running program may write back, and what the file holds now.
struct SettingsStore {
    fs::path file;
    bool writable = false;   // false when there is no place for it or it was broken
    bool fileHolds = false;  // the file exists and holds `kept`
    // The settings as last read or written; Keep compares with them to spare a needless write.
    DisplaySettings kept;
    // The settings in force in this run, command line included, so that a later change of one of
    // them can be saved with the others.
    DisplaySettings running;
    std::string programName = "zelvanor";
};

SettingsStore& Store() {
    static SettingsStore store;
    return store;
}

// A larger file is nobody's hand-written settings.
constexpr std::uintmax_t MaxSettingsBytes = 64 * 1024;

// Trimming '\r' at the end lets a file with Windows line ends be read. The result still points
// into the caller's text.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool ReadWhole(std::string_view text, int low, int high, int& value) {
    int parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// The comma expressions assign first and then return true. Case matters: "Yes" is refused, and
// `value` stays as it was.
bool ReadYesNo(std::string_view text, bool& value) {
    if (text == "yes" || text == "true") return value = true, true;
    if (text == "no" || text == "false") return value = false, true;
    return false;
}

void Tell(const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", Store().programName.c_str(), line.c_str());
}

// Equal settings are skipped only when the file really holds them: with no file yet, even the
// defaults are written.
void Keep(const DisplaySettings& settings) {
    SettingsStore& store = Store();
    if (!store.writable || (store.fileHolds && settings == store.kept)) return;
    std::string error;
    if (WriteSettingsFile(store.file, settings, error)) {
        // Only a successful write changes what the file is believed to hold.
        store.kept = settings;
        store.fileHolds = true;
    } else {
        Tell(error);
        store.writable = false;  // one complaint is enough
    }
}

}  // namespace

bool ParseSettings(std::string_view text, DisplaySettings& settings, std::string& error) {
    DisplaySettings read = settings;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The rest is cut off before the line is looked at, so the `continue` for blank and '#'
        // lines still moves on. A last line without '\n' leaves an empty rest, which ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        auto fault = [&](const std::string& what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) return fault("not a 'name = value' line");
        std::string_view name = Trim(line.substr(0, equals));
        // A '#' starts a comment only at the head of a line: "scale = 3 # big" has the value "3 #
        // big" and is refused.
        std::string_view value = Trim(line.substr(equals + 1));
        bool ok = false;
        // Zero is allowed here though --scale starts at 1: SettingsText writes 0 when no size was
        // ever chosen, and that must read back.
        if (name == "scale")
            ok = ReadWhole(value, 0, MaxScale, read.scale);
        else if (name == "rate")
            ok = ReadWhole(value, 0, MaxRate, read.rate);
        else if (name == "fullscreen")
            ok = ReadYesNo(value, read.fullscreen);
        else if (name == "aspect")
            ok = ReadYesNo(value, read.aspect);
        else if (name == "keep_games")
            ok = ReadYesNo(value, read.keepGames);
        else
            return fault("unknown setting '" + std::string(name.substr(0, 40)) + "'");
        if (!ok) return fault("bad value for " + std::string(name));
    }
    settings = read;
    return true;
}

// The names and the yes/no words must be ones ParseSettings knows. A setting added here alone
// would make the next start refuse the file as broken, because unknown names are faults.
std::string SettingsText(const DisplaySettings& settings) {
    std::ostringstream out;
    out << "# Zelvanor's display settings, kept by the game and the editor for their next\n"
           "# start. An option on the command line overrides one for that run and is kept.\n"
           "# scale: window size in 320x240 units, 1 to "
        << MaxScale
        << " (0: the largest that fits)\n"
           "# rate: frames per second, 0 to "
        << MaxRate << " (0: unpaced)\n"
        << "scale = " << settings.scale << "\n"
        << "fullscreen = " << (settings.fullscreen ? "yes" : "no") << "\n"
        << "aspect = " << (settings.aspect ? "yes" : "no") << "\n"
        << "rate = " << settings.rate << "\n"
        << "# keep_games: the game keeps its last ten games in parties/ of the game\n"
           "# directory, to replay or send (no: it keeps none)\n"
        << "keep_games = " << (settings.keepGames ? "yes" : "no") << "\n";
    return out.str();
}

SettingsState ReadSettingsFile(const fs::path& file, DisplaySettings& settings,
                               std::string& error) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    // Tested ahead of `ec`, which a missing file may set as well: absence is the normal first
    // start, not a broken file.
    if (status.type() == fs::file_type::not_found) return SettingsAbsent;
    auto broken = [&](const std::string& what) {
        error = file.string() + ": " + what +
                "; the file is left as it is and the default display settings are used";
        return SettingsBroken;
    };
    if (ec || !fs::is_regular_file(status)) return broken("not a settings file");
    // When the size can't be had, file_size sets `ec`, which is read after the call.
    if (fs::file_size(file, ec) > MaxSettingsBytes || ec) return broken("too large to be ours");
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !in.is_open()) return broken("cannot read it");
    if (text.find('\0') != std::string::npos) return broken("not a settings file");
    std::string fault;
    if (!ParseSettings(text, settings, fault)) {
        settings = DisplaySettings();
        return broken(fault);
    }
    return SettingsRead;
}

bool WriteSettingsFile(const fs::path& file, const DisplaySettings& settings, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const std::string text = SettingsText(settings);
    SaveFailure failure;
    // When the directory couldn't be made, `ec` skips the save and the same message covers both
    // failures.
    if (ec || !SaveWhole(file.string(), SaveReplacing, text.data(), text.size(), failure)) {
        error = file.string() + ": cannot keep the display settings";
        return false;
    }
    return true;
}

void ApplySavedSettings(CommandLine& options, const std::string& programName,
                        const fs::path& file) {
    SettingsStore& store = Store();
    store.programName = programName;
    store.file = file;
    DisplaySettings settings;
    std::string error;
    // No path counts as broken but leaves `error` empty, so nothing is printed and nothing will be
    // written.
    SettingsState state = file.empty() ? SettingsBroken : ReadSettingsFile(file, settings, error);
    if (state == SettingsBroken && !error.empty()) Tell(error);
    // A replay or a timedemo is another's game shown: what is given for it
    // (its rate, Alt+Enter) holds for that run only.
    const bool replaying = !options.replay.empty() || !options.timedemo.empty();
    store.writable = state != SettingsBroken && !replaying;
    store.fileHolds = state == SettingsRead;
    // Taken before the options are laid over the settings, so Keep sees the difference. With 70 in
    // the file, "--rate 60" makes 60 against a kept 70 and is written; "--rate 70" changes nothing
    // and the file is left alone.
    store.kept = settings;

    if (options.given & GivenScale) settings.scale = options.scale;
    if (options.given & GivenFullscreen) settings.fullscreen = options.fullscreen;
    if (options.given & GivenAspect) settings.aspect = options.aspect;
    if (options.given & GivenRate) settings.rate = options.rate;
    // All settings go back, not just the given ones: with "scale = 2" in the file and no --scale,
    // the options leave here with scale 2.
    options.scale = settings.scale;
    options.fullscreen = settings.fullscreen;
    options.aspect = settings.aspect;
    options.rate = settings.rate;
    options.keepGames = settings.keepGames;
    store.running = settings;
    // A start without display options writes nothing, so it creates no settings file either.
    if (options.given != 0) Keep(settings);
}

// Relies on ApplySavedSettings having run: until then `writable` is false and Keep returns at
// once, as it does during a replay. All running settings are written, not just this one.
void KeepFullscreenSetting(bool fullscreen) {
    SettingsStore& store = Store();
    store.running.fullscreen = fullscreen;
    Keep(store.running);
}
