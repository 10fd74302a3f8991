// Parsing of the command-line options the desktop and the browser share.
#include "platform/command_line.h"

#include <charconv>
#include <string_view>

namespace {

// A whole decimal number within [low, high]; anything else is refused.
bool ReadNumber(std::string_view text, int low, int high, int& value) {
    int parsed = 0;
    // from_chars skips no spaces and takes no plus sign, so " 3" and "+3" fail. It stops at the
    // first character that is no digit, so "12x" parses as 12 but ends early, which the next line
    // catches along with empty text and overflow.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // `value` is written only after this check, so a refused number leaves the caller's default in
    // place.
    if (parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine options;
    bool optionsEnded = false;
    // The loop ends at the first complaint: `error` names the earliest bad option, and nothing
    // after it is read.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        // Arguments and options may be mixed in any order. A lone "-", an empty string and a null
        // entry (made empty above) count as arguments, but "-5" goes on as an option and ends as
        // an unknown one unless "--" came before it.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.rest.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            // This "--" is dropped, while a second one falls under the test above and is kept in
            // `rest`.
            optionsEnded = true;
            continue;
        }
        std::string_view name = arg;
        std::string_view value;
        // Tells "--scale=" (a value, but empty) from "--scale" (the value is the next argument);
        // an empty `value` alone could not.
        bool hasValue = false;
        // Split at the first '=' only, so "--data=a=b" gives the value "a=b".
        if (auto equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        auto flag = [&](bool& field) {
            if (hasValue)
                options.error = "option " + std::string(name) + " takes no value";
            else
                field = true;
        };
        // The helpers that take a value move `i` themselves when it stands in the next argument,
        // so the loop then carries on after it. That argument is taken whatever it looks like:
        // "--scale --window" complains that '--window' is no number.
        auto number = [&](int low, int high, int& field) {
            if (!hasValue) {
                if (i + 1 >= argc) {
                    options.error = "option " + std::string(name) + " needs a number";
                    return;
                }
                // The increment is complete before either branch of ?: is evaluated, so both uses
                // of `i` mean the new argument. A null one becomes empty text, which ReadNumber
                // refuses.
                value = argv[++i] ? argv[i] : "";
            }
            if (!ReadNumber(value, low, high, field))
                options.error = "option " + std::string(name) + " needs a number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ", not '" +
                                std::string(value) + "'";
        };
        auto file = [&](std::string& field) {
            if (!hasValue) {
                if (i + 1 >= argc) {
                    options.error = "option " + std::string(name) + " needs a file name";
                    return;
                }
                value = argv[++i] ? argv[i] : "";
            }
            // An empty name must be refused, since an empty field means that the option was not
            // given. The test after it looks at all four fields, the option's own included, so
            // "--record a --record b" is refused just as "--record a --replay b" is.
            if (value.empty())
                options.error = "option " + std::string(name) + " needs a file name";
            else if (!options.record.empty() || !options.replay.empty() ||
                     !options.timedemo.empty() || !options.info.empty())
                options.error = "only one of --record, --replay, --timedemo and --info at a time";
            else
                field = std::string(value);
        };
        auto time = [&](double& field) {
            if (!hasValue) {
                if (i + 1 >= argc) {
                    options.error = "option " + std::string(name) + " needs a time of play";
                    return;
                }
                value = argv[++i] ? argv[i] : "";
            }
            // ReadPlayTime leaves the field alone when it fails and stores nothing negative, so -1
            // keeps meaning "not given".
            if (!ReadPlayTime(value, field))
                options.error = "option " + std::string(name) +
                                " needs a time of play in seconds or m:ss, not '" +
                                std::string(value) + "'";
        };
        if (name == "--scale") {
            number(1, MaxScale, options.scale);
            // The bit is set even when the number was refused, so `given` counts only while
            // `error` is empty.
            options.given |= GivenScale;
        } else if (name == "--rate") {
            // 0 is allowed here for an unpaced run, whereas --scale starts at 1: its 0, the
            // largest size that fits, comes from leaving the option out.
            number(0, MaxRate, options.rate);
            options.given |= GivenRate;
        } else if (name == "--fullscreen" || name == "--window") {
            // `flag` can only store true, so it fills a local and the option's name then decides
            // the direction. Of "--window --fullscreen" the later one wins, and "--window=1"
            // leaves the setting as it was.
            bool set = false;
            flag(set);
            if (set) options.fullscreen = name == "--fullscreen";
            options.given |= GivenFullscreen;
        } else if (name == "--no-aspect" || name == "--aspect") {
            bool set = false;
            flag(set);
            if (set) options.aspect = name == "--aspect";
            options.given |= GivenAspect;
        } else if (name == "--data") {
            if (hasValue) {
                // Copied into a string of its own, because `value` only points into argv.
                // "--data=" leaves it empty and meets the complaint below.
                options.dataDir = value;
            } else if (i + 1 < argc && argv[i + 1]) {
                options.dataDir = argv[++i];
            }
            if (options.dataDir.empty()) options.error = "option --data needs a directory";
        } else if (name == "--record") {
            file(options.record);
        } else if (name == "--replay") {
            file(options.replay);
        } else if (name == "--timedemo") {
            file(options.timedemo);
        } else if (name == "--info") {
            file(options.info);
        } else if (name == "--from") {
            time(options.fromSeconds);
        } else if (name == "--until") {
            time(options.untilSeconds);
        } else if (name == "--help" || name == "-h") {
            flag(options.help);
        } else if (name == "--version") {
            flag(options.version);
        } else {
            options.error = "unknown option '" + std::string(arg) + "' (try --help)";
        }
    }
    // Checked after the loop because --from may stand before its --replay. The test is >= 0, so
    // "--from 0" counts as given, and an earlier complaint is not overwritten.
    if (options.error.empty() && options.fromSeconds >= 0 && options.replay.empty())
        options.error = "option --from goes with --replay";
    if (options.error.empty() && options.untilSeconds >= 0 && options.timedemo.empty())
        options.error = "option --until goes with --timedemo";
    return options;
}

// A colon splits minutes from seconds, and `part` reads each side digit by digit, with no sign,
// space or exponent. `seconds` is written only on success.
bool ReadPlayTime(std::string_view text, double& seconds) {
    // At most ten hours, longer than any recording holds.
    constexpr double Longest = 36000;
    auto part = [](std::string_view digits, bool fraction, double& value) {
        if (digits.empty()) return false;
        // Where no fraction is allowed the dot is not looked for. It stays among the digits and is
        // refused there, so "1.5:30" fails.
        size_t dot = fraction ? digits.find('.') : std::string_view::npos;
        std::string_view whole = digits.substr(0, dot);
        // At least one digit must precede the dot (".5" is refused), and six at most keep the
        // value at 999999 or less, exact in a double.
        if (whole.empty() || whole.size() > 6) return false;
        value = 0;
        for (char c : whole) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (dot == std::string_view::npos) return true;
        std::string_view tail = digits.substr(dot + 1);
        // "12." is refused, as are more than three decimals.
        if (tail.empty() || tail.size() > 3) return false;
        double scale = 0.1;
        for (char c : tail) {
            if (c < '0' || c > '9') return false;
            // For "3.25" this adds 2 * 0.1 and then 5 * 0.01 to the 3.
            value += (c - '0') * scale;
            scale /= 10;
        }
        return true;
    };
    // Only the first colon splits. In "1:02:03" the second stays in the seconds, where `part`
    // refuses it.
    const size_t colon = text.find(':');
    double value = 0;
    if (colon == std::string_view::npos) {
        if (!part(text, true, value)) return false;
    } else {
        double minutes = 0, rest = 0;
        std::string_view secondsText = text.substr(colon + 1);
        if (!part(text.substr(0, colon), false, minutes) || secondsText.size() < 2 ||
            secondsText[0] < '0' || secondsText[0] > '5' || !part(secondsText, true, rest))
            return false;
        // "2:05.5" gives 2 * 60 + 5.5 = 125.5.
        value = minutes * 60 + rest;
    }
    // The limit itself is accepted: "600:00" is 36000 and passes, "600:01" does not.
    if (value > Longest) return false;
    seconds = value;
    return true;
}

std::string UsageText(const char* programName) {
    std::string name = programName ? programName : "zelvanor";
#ifdef _WIN32
    // Added to whatever name came in, so a caller that passes the ending too would see it twice.
    name += ".exe";
#endif
    // The limits and defaults in this text are typed by hand and must follow MaxScale and the
    // defaults of CommandLine. The #ifdef falls inside the expression, so each branch has to end
    // the statement itself. The Windows text holds percent signs: print the result as data, not as
    // a printf format.
    return "Usage: " + name +
           " [options] [--] [arguments]\n"
           "Options:\n"
           "  --scale N      window size: N times 320x240 (1 to 16; default: the largest that "
           "fits)\n"
           "  --fullscreen   start in full screen (Alt+Enter switches at any time)\n"
           "  --window       start in a window\n"
           "  --no-aspect    square pixels (320x200 per unit) instead of the 4:3 picture\n"
           "  --aspect       the 4:3 picture of the old monitor (the default)\n"
           "  --rate N       frames per second (default 70; 0 = as fast as possible)\n"
           "  --data DIR     set the game directory up from the shipped data in DIR, run there\n"
           "  --record FILE  record the game into FILE\n"
           "  --replay FILE  play a recorded game back in the window (Esc stops)\n"
           "  --timedemo FILE  play a recorded game back without a window, as fast as\n"
           "                 possible, and print its figures\n"
           "  --from TIME    with --replay: start at that time of play (seconds or m:ss)\n"
           "  --until TIME   with --timedemo: stop at that time of play, and print its figures\n"
           "  --info FILE    what a recorded game says of itself: program, rules, levels,\n"
           "                 start answers, console lines, length, end\n"
           "  --help         this text\n"
           "  --version      the program's version\n"
#ifdef _WIN32
           // In the words of Windows' own places, which Explorer's address bar takes.
           "The display options are kept for the next start in "
           "%APPDATA%\\Zelvanor\\zelvanor.conf, beside the high scores and your levels\n"
           "(in the folder Zelvanor beside the program when a file named portable is there).\n"
           "Keys: Alt+Enter full screen, F12 screenshot (zelvanor-NNN.png in "
           "%APPDATA%\\Zelvanor).\n";
#else
           "The display options are kept for the next start in "
           "$XDG_CONFIG_HOME/zelvanor/zelvanor.conf.\n"
           "Keys: Alt+Enter full screen, F12 screenshot (zelvanor-NNN.png in the current "
           "directory).\n";
#endif
}
