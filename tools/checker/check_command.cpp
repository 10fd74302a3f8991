// `zelvanor-levels check`: its command line, the levels shared out between
// worker processes (the game is one global state, so one level at a time per
// process), and the table in the order the files were named.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tools/checker/checker.h"

namespace {

// CheckCommand turns its arguments into settings and a list of files, reads the levels, then fills
// one report slot per file, either in this process or through CheckInWorkers. There each forked
// child sends its reports back as lines of text that Encode writes and Decode parses, so those two
// must change together. The table, the messages on err and the exit status are then drawn from the
// slots. OrbitsCommand is a second entry that runs the orbit search alone, level by level in this
// process.
const char* const Usage =
    "usage: zelvanor-levels check [--runs N] [--seed F] [--speed S] [--effect E] [--jobs J]\n"
    "                             [--rising] FILE...\n"
    "  plays each level N times (default 10) with the computer player, with the seeds\n"
    "  F to F+N-1 (default 1), at ball speed S\n"
    "  (default 5) and paddle effect E (default 50), in J processes (default: one a core);\n"
    "  --rising: the levels, in the order given, must rise in difficulty\n";

// The seeds stay below 2^32 for the largest first seed and number of runs.
constexpr double MaxRuns = 100000;
// At both limits the last seed is 4000000000 + 100000 - 1 = 4000099999, still under 4294967296.
constexpr double MaxFirstSeed = 4000000000;

// Accepts the text only if strtod consumes all of it, without a range error, and the value lies in
// low to high, both ends included. "5x" stops at the x and fails; "nan" parses but fails the
// comparisons. value is overwritten even when the result is false.
bool ParseNumber(const std::string& text, double low, double high, double& value) {
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && errno == 0 && value >= low && value <= high;
}

#ifndef _WIN32
// A report through a pipe: one line of fields separated by tabs, the cells
// where the ball circles (in the runs and the ghosts' orbits together, the
// ghosts', the frozen balls') as 0s and 1s, then the verdict and the warnings.
std::string Encode(const LevelReport& r) {
    std::ostringstream out;
    // 17 significant digits bring a double back exactly, so a level gets the same figures from a
    // worker as from a check in this process.
    out.precision(17);
    out << r.runs << '\t' << r.firstSeed << '\t' << r.cleared << '\t' << r.medianSeconds << '\t'
        << r.worstSeconds << '\t' << r.medianServe << '\t' << r.worstServe << '\t' << r.timeLimit
        << '\t' << r.ballsLost << '\t' << r.neverHit << '\t' << r.trappedRuns << '\t' << r.timeUps
        << '\t' << r.orbitRuns << '\t' << r.frozenRuns << '\t' << r.stalledRuns << '\t'
        << r.distinctRuns << '\t' << r.difficulty << '\t' << r.ghosts << '\t' << r.ghostOrbits
        << '\t' << r.ghostFrozen << '\t' << r.ghostUnsettled;
    // Cells go out column by column, the order in which Decode splits its index. The three sets of
    // marks must also keep this order, since nothing in the line names them.
    for (const CellMarks* marks : {&r.orbitCells, &r.ghostCells, &r.frozenCells}) {
        out << '\t';
        for (const auto& column : marks->met)
            for (bool met : column) out << (met ? '1' : '0');
    }
    out << '\t' << r.verdict;
    for (const std::string& warning : r.warnings) out << '\t' << warning;
    out << '\n';
    return out.str();
}

// Reads the fields in exactly the order Encode wrote them. The file and level name are not in the
// line; the caller fills them in. On false, r may be partly filled and is not to be used.
bool Decode(const std::string& line, LevelReport& r) {
    std::istringstream in(line);
    std::string cells[3];
    if (!(in >> r.runs >> r.firstSeed >> r.cleared >> r.medianSeconds >> r.worstSeconds >>
          r.medianServe >> r.worstServe >> r.timeLimit >> r.ballsLost >> r.neverHit >>
          r.trappedRuns >> r.timeUps >> r.orbitRuns >> r.frozenRuns >> r.stalledRuns >>
          r.distinctRuns >> r.difficulty >> r.ghosts >> r.ghostOrbits >> r.ghostFrozen >>
          r.ghostUnsettled >> cells[0] >> cells[1] >> cells[2]))
        return false;
    CellMarks* marks[3] = {&r.orbitCells, &r.ghostCells, &r.frozenCells};
    for (int m = 0; m < 3; ++m) {
        // The size of the array in bytes serves as the number of cells, which holds while a bool
        // takes one byte. A string cut short or too long is refused before it can index outside
        // the array.
        if (cells[m].size() != sizeof r.orbitCells.met) return false;
        for (size_t i = 0; i < cells[m].size(); ++i)
            marks[m]->met[i / FieldRows][i % FieldRows] = cells[m][i] == '1';
    }
    // The extraction above stops before the tab that follows the last cells. Without this step
    // getline would meet that tab first and return an empty verdict.
    in.get();
    std::getline(in, r.verdict, '\t');
    // Splitting at tabs alone keeps the spaces inside a warning; the number of warnings is simply
    // what is left on the line.
    std::string warning;
    while (std::getline(in, warning, '\t')) r.warnings.push_back(warning);
    return true;
}

// write may take only part of a long text, so this goes on from where it stopped until all is out.
// A call interrupted by a signal is tried again; other errors, or no progress, give false.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Checks the levels in `jobs` child processes, level i in worker i mod jobs;
// false when a worker could not be started or did not report.
bool CheckInWorkers(const std::vector<LevelRecord>& levels, const CheckSettings& settings, int jobs,
                    std::vector<LevelReport>& reports) {
    struct Worker {
        pid_t pid;
        int fd;
    };
    std::vector<Worker> workers;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        // Empties the stdio buffers before the process is copied, so that a child does not inherit
        // pending output and print it a second time.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            close(fds[0]);
            std::string text;
            // With 3 jobs and 7 levels, worker 0 takes levels 0, 3 and 6, worker 1 takes 1 and 4,
            // worker 2 takes 2 and 5. The parent walks the same steps below to match lines to
            // levels.
            for (size_t i = size_t(w); i < levels.size(); i += size_t(jobs))
                text += Encode(CheckLevel(levels[i], settings));
            // _exit ends the child here without the parent's exit handlers or stdio flush, and
            // keeps it from running on into the parent's part of the function.
            _exit(WriteAll(fds[1], text) ? 0 : 1);
        }
        // The parent must drop its write end, or its read would never see the end of the data.
        // Doing so before the next fork also keeps later children from inheriting it and holding
        // the pipe open.
        close(fds[1]);
        workers.push_back({pid, fds[0]});
    }
    bool ok = true;
    for (int w = 0; w < jobs; ++w) {
        std::string text;
        char buffer[4096];
        ssize_t n;
        // The pipe is drained before waitpid: a child whose report overfills the pipe blocks in
        // write until someone reads, so waiting for its exit first could hang both. Later workers
        // may block meanwhile, but none of them holds up an earlier one.
        while ((n = read(workers[size_t(w)].fd, buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(buffer, size_t(n));
        }
        close(workers[size_t(w)].fd);
        int status = 0;
        waitpid(workers[size_t(w)].pid, &status, 0);
        // A failure is only noted, so that the remaining workers are still read and waited for.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
        std::istringstream lines(text);
        std::string line;
        for (size_t i = size_t(w); i < levels.size(); i += size_t(jobs)) {
            LevelReport r;
            if (!std::getline(lines, line) || !Decode(line, r)) {
                ok = false;
                break;
            }
            r.file = reports[i].file;
            r.name = reports[i].name;
            reports[i] = r;
        }
    }
    return ok;
}

#endif

}  // namespace

int CheckCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CheckSettings settings;
    double runs = settings.runs, seed = settings.firstSeed, speed = settings.speed,
           effect = settings.effect;
    // hardware_concurrency may return 0 when the count is unknown; at least one job is needed.
    double jobs = std::max(1u, std::thread::hardware_concurrency());
    // Numeric options share one table and are held as doubles until all are checked. A double is
    // exact for whole numbers far beyond 4000000000, so the seed loses nothing.
    struct Option {
        const char* name;
        double* value;
        double low, high;
        bool whole;
        const char* range;
    };
    const Option options[] = {
        {"--runs", &runs, 1, MaxRuns, true, "a whole number from 1 to 100000"},
        {"--seed", &seed, 1, MaxFirstSeed, true, "a whole number from 1 to 4000000000"},
        {"--speed", &speed, 0.1, 100, false, "a number from 0.1 to 100"},
        {"--effect", &effect, 0, 255, true, "a whole number from 0 to 255"},
        {"--jobs", &jobs, 1, 64, true, "a whole number from 1 to 64"},
    };
    std::vector<std::string> files;
    bool rising = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--rising") {
            rising = true;
            continue;
        }
        // Only a longer word that starts with two dashes is an option; "--" itself and "-x" count
        // as file names.
        if (a.size() <= 2 || a.compare(0, 2, "--") != 0) {
            files.push_back(a);
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : options)
            if (a == o.name) option = &o;
        if (!option) {
            err << "zelvanor-levels check: unknown option " << a << "\n" << Usage;
            return 2;
        }
        double value = 0;
        // The test for a following argument comes first, since the next one reads it. "--runs 2.5"
        // passes the range but not the floor test.
        if (i + 1 >= arguments.size() ||
            !ParseNumber(arguments[i + 1], option->low, option->high, value) ||
            (option->whole && value != std::floor(value))) {
            err << "zelvanor-levels check: " << a << " wants " << option->range << "\n";
            return 2;
        }
        *option->value = value;
        ++i;
    }
    settings.runs = int(runs);
    settings.firstSeed = uint32_t(seed);
    settings.speed = speed;
    settings.effect = uint8_t(effect);
    if (files.empty()) {
        err << Usage;
        return 2;
    }

    // Every file is read before any is played: a fault stops the command at once.
    std::vector<LevelRecord> levels(files.size());
    std::vector<LevelReport> reports(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!ReadLevelForCheck(files[i], levels[i], error)) {
            err << error << "\n";
            return 1;
        }
        reports[i].file = files[i];
        reports[i].name = LevelName(levels[i]);
    }

#ifdef _WIN32
    // Windows has no fork: the levels are checked here, one after another.
    const int workers = 1;
#else
    // No more workers than files, so none starts without a level: 8 jobs and 3 files give 3. A
    // single file gives 1 and is checked in this process.
    const int workers = std::min(int(jobs), int(files.size()));
#endif
    if (workers > 1) {
#ifndef _WIN32
        if (!CheckInWorkers(levels, settings, workers, reports)) {
            err << "zelvanor-levels check: a worker process failed\n";
            return 1;
        }
#endif
    } else {
        // One level at a time here: its orbit search may take the cores asked for.
        settings.threads = int(jobs);
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string file = reports[i].file;
            // The assignment replaces the whole report, and CheckLevel is not given the path,
            // hence the saved copy.
            reports[i] = CheckLevel(levels[i], settings);
            reports[i].file = file;
        }
    }

    PrintReport(reports, out);
    int failed = 0;
    // Pushes the table out before the messages on err, so they follow it when both go to one
    // terminal.
    out.flush();
    const LevelReport* hardest = nullptr;
    for (const LevelReport& r : reports) {
        const std::string level = r.file + ": \"" + r.name + "\"";
        if (!r.Clearable()) {
            err << level << " cannot be cleared: no run of " << r.runs << " cleared it\n";
            ++failed;
        } else if (r.Circles()) {
            err << level << " ball can circle: ";
            if (r.ghostOrbits > 0) {
                err << r.ghostOrbits << " orbits of " << r.ghosts << " ghosts";
                if (r.ghostFrozen > 0) err << " (" << r.ghostFrozen << " frozen in place)";
                err << ", ";
            }
            err << "in " << r.orbitRuns << " of " << r.runs << " runs";
            if (r.frozenRuns > 0) err << " (" << r.frozenRuns << " frozen in place)";
            err << ", off the cells (row,column) " << CellList(r.orbitCells) << "\n";
            ++failed;
        }
        for (const std::string& warning : r.warnings)
            err << level << " warning: " << warning << "\n";
        // Each level is measured against the hardest before it, not its neighbour, so small falls
        // cannot add up unnoticed. Were the dip 3, then 50, 48, 46 would fail at 46, which lies 4
        // below 50.
        if (rising && hardest && r.difficulty < hardest->difficulty - DifficultyDip) {
            char figures[96];
            std::snprintf(figures, sizeof figures,
                          "difficulty %.1f falls more than %.0f below %.1f", r.difficulty,
                          DifficultyDip, hardest->difficulty);
            err << level << " " << figures << " of " << hardest->file << "\n";
            ++failed;
        }
        if (!hardest || r.difficulty > hardest->difficulty) hardest = &r;
    }
    return failed ? 1 : 0;
}

int OrbitsCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CheckSettings settings;
    settings.threads = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> files = arguments;
    double threads = 0;
    // Options are read only ahead of the files: the first other argument ends the loop, and all
    // from there on is taken as file names.
    while (!files.empty() && (files[0] == "--jobs" || files[0] == "--bounces")) {
        if (files[0] == "--bounces") {
            settings.bounces = true;
            files.erase(files.begin());
            continue;
        }
        if (files.size() < 2 || !ParseNumber(files[1], 1, 64, threads) ||
            threads != std::floor(threads)) {
            err << "zelvanor-levels orbits: --jobs wants a whole number from 1 to 64\n";
            return 2;
        }
        settings.threads = int(threads);
        files.erase(files.begin(), files.begin() + 2);
    }
    if (files.empty()) {
        err << "usage: zelvanor-levels orbits [--jobs J] [--bounces] FILE...\n"
               "  the orbit search alone: ghost balls from the paddle over each level's bricks\n"
               "  that stay, at ball speed 5, in J threads (default: one a core); --bounces:\n"
               "  from each brick to destroy too, as a ball leaves a brick it broke\n";
        return 2;
    }
    std::vector<LevelRecord> levels(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!ReadLevelForCheck(files[i], levels[i], error)) {
            err << error << "\n";
            return 1;
        }
    }
    int failed = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        LevelReport r;
        SearchLevelOrbits(levels[i], settings, r);
        out << files[i] << ": \"" << LevelName(levels[i]) << "\" " << r.ghosts << " ghosts, "
            << r.ghostOrbits << " orbits";
        if (settings.bounces) out << " (" << r.ghostBounceOrbits << " found only off bricks)";
        out << ", " << r.ghostFrozen << " frozen, " << r.ghostUnsettled << " unsettled";
        // Orbits alone make the command return 1; frozen and unsettled ghosts are printed without
        // counting as a failure.
        if (r.ghostOrbits > 0) {
            out << ", off the cells (row,column) " << CellList(r.ghostCells);
            ++failed;
        }
        if (r.ghostFrozen > 0) out << "; frozen off " << CellList(r.frozenCells);
        out << "\n";
        for (const std::string& warning : r.warnings)
            err << files[i] << " warning: " << warning << "\n";
    }
    return failed ? 1 : 0;
}
