#!/usr/bin/env bash
# The mutation run: each fault of the tables scripts/mutants/AREA.table is
# made, one at a time, in a scratch copy of the tree (build/mutants/src),
# built incrementally and put to the tests that cover its file
# (scripts/mutants/tests.map); the faults no test notices (survivors) are
# printed with the behaviour each one breaks.
#   scripts/mutants.sh                  every fault of every area
#   scripts/mutants.sh AREA             the faults of one area (rules, platform, editor, checker, hall)
#   scripts/mutants.sh AREA NAME...     only these faults of the area
#   scripts/mutants.sh --full ...       a fault the tests of its file miss is put
#                                       to every fast test, to confirm it survives
#   scripts/mutants.sh --list [AREA]    the faults and their behaviours, nothing built
# MUTANTS_JOBS: how many compilers and test programs at once (all the cores by
# default). Exits 1 when a fault survives, 2 when a fault no longer applies or
# does not build, or when the tests fail without any fault.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tables=$root/scripts/mutants
scratch=$root/build/mutants/src
bin=$scratch/build/test
logs=$root/build/mutants/logs
jobs=${MUTANTS_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The tables' reader and the copy's keeper: one line matched and replaced per
# change, leading spaces ignored, every change checked to apply exactly once,
# every file given its tests by the map.
helper=$(
    cat <<'PY'
import fnmatch, glob, os, shutil, subprocess, sys

# The folders whose code each area's faults may change.
AREAS = {
    "rules": ("game/", "levels/", "display/"),
    "platform": ("platform/",),
    "editor": ("editor/",),
    "checker": ("tools/checker/", "tools/verdict_command."),
    "hall": ("hall/",),
}

def read_table(path, area):
    faults, fault = [], None
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.rstrip("\n")
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        key, _, value = text.partition(" ")
        value = value.strip()
        where = f"{os.path.relpath(path)}:{number}"
        if key == "fault":
            fault = {"name": value, "area": area, "rule": "", "file": "", "tests": [], "changes": [],
                     "at": where}
            faults.append(fault)
        elif fault is None:
            sys.exit(f"{where}: '{key}' before the first fault")
        elif key in ("rule", "file"):
            fault[key] = value
        elif key == "tests":
            fault["tests"] = value.split()
        elif key == "from":
            fault["changes"].append([value, None])
        elif key == "to":
            if not fault["changes"] or fault["changes"][-1][1] is not None:
                sys.exit(f"{where}: 'to' without its 'from'")
            fault["changes"][-1][1] = value
        else:
            sys.exit(f"{where}: unknown key '{key}'")
    return faults

def read_map(path):
    # PREFIX TEST...: the longest prefix of a file's path gives its tests.
    entries = {}
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        text = raw.split("#", 1)[0].split()
        if not text:
            continue
        if len(text) < 2:
            sys.exit(f"{os.path.relpath(path)}:{number}: '{text[0]}' without its tests")
        if text[0] in entries:
            sys.exit(f"{os.path.relpath(path)}:{number}: '{text[0]}' given twice")
        entries[text[0]] = text[1:]
    return entries

def mapped(entries, file):
    prefixes = [p for p in entries if file.startswith(p)]
    return entries[max(prefixes, key=len)] if prefixes else None

def check(fault, tree, entries):
    problems = []
    if not fault["rule"]:
        problems.append("no rule")
    folders = AREAS[fault["area"]]
    if not fault["file"].startswith(folders):
        problems.append(f"file '{fault['file']}' is not in {' or '.join(folders)}")
    if mapped(entries, fault["file"]) is None:
        problems.append(f"no line of tests.map covers '{fault['file']}'")
    if not fault["changes"] or any(to is None for _, to in fault["changes"]):
        problems.append("a 'from' without its 'to'")
        return problems
    path = os.path.join(tree, fault["file"])
    if not os.path.isfile(path):
        return problems + [f"no file {fault['file']}"]
    lines = [l.strip() for l in open(path, encoding="utf-8")]
    used = set()
    for before, after in fault["changes"]:
        found = [i for i, l in enumerate(lines) if l == before]
        if len(found) != 1:
            problems.append(f"'{before}' is found {len(found)} times in {fault['file']}, not once")
        elif found[0] in used:
            problems.append(f"'{before}' is changed twice")
        else:
            used.add(found[0])
        if before == after:
            problems.append(f"'{before}' is not changed")
    return problems

def mutate(fault, tree):
    path = os.path.join(tree, fault["file"])
    lines = open(path, encoding="utf-8").read().split("\n")
    changes = dict(fault["changes"])
    for i, line in enumerate(lines):
        if line.strip() in changes:
            indent = line[: len(line) - len(line.lstrip())]
            lines[i] = indent + changes[line.strip()] if changes[line.strip()] else ""
    open(path, "w", encoding="utf-8").write("\n".join(lines))

def sync(tree, copy):
    # The working tree as it is, committed or not; a copied file gets a new
    # time, so the build sees it changed.
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=tree,
                            check=True, capture_output=True).stdout.decode().split("\0")
    keep = {name for name in listed if name and os.path.isfile(os.path.join(tree, name))}
    for name in keep:
        source, target = os.path.join(tree, name), os.path.join(copy, name)
        if os.path.isfile(target) and open(source, "rb").read() == open(target, "rb").read():
            continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
        shutil.copymode(source, target)
    for directory, subdirectories, files in os.walk(copy):
        if directory == copy and "build" in subdirectories:
            subdirectories.remove("build")
        for name in files:
            if os.path.relpath(os.path.join(directory, name), copy) not in keep:
                os.remove(os.path.join(directory, name))

def expand(words, programs):
    # A test word is a test program, a pattern of them (game_*_test), "all"
    # (every fast test) or ctest:REGEX (tests that are scripts, by name).
    out = []
    for word in words:
        if word == "all" or word.startswith("ctest:"):
            found = [word]
        else:
            found = [p for p in programs if fnmatch.fnmatchcase(p, word)]
            if not found:
                sys.exit(f"'{word}' names no test program")
        out += [w for w in found if w not in out]
    return out

def load(tables, only_area):
    files = sorted(glob.glob(os.path.join(tables, "*.table")))
    faults = []
    for path in files:
        area = os.path.basename(path)[: -len(".table")]
        if area not in AREAS:
            sys.exit(f"{os.path.relpath(path)}: no area '{area}' (areas: {' '.join(AREAS)})")
        if only_area in ("", area):
            faults += read_table(path, area)
    return faults

command, tables = sys.argv[1], sys.argv[2]
if command == "areas":
    print(" ".join(AREAS))
    sys.exit(0)
if command == "sync":  # sync TREE COPY
    sync(sys.argv[3], sys.argv[4])
    sys.exit(0)
every = load(tables, "")
names = [f["name"] for f in every]
duplicated = sorted({n for n in names if names.count(n) > 1})
if duplicated:
    sys.exit(f"faults named twice: {' '.join(duplicated)}")
by_name = {f["name"]: f for f in every}
if command == "select":  # select AREA|"" TREE PROGRAMS [NAME...]: checks, then prints the faults
    area, tree, programs, wanted = sys.argv[3], sys.argv[4], sys.argv[5].split(), sys.argv[6:]
    if area and area not in AREAS:
        sys.exit(f"no area '{area}' (areas: {' '.join(AREAS)})")
    entries = read_map(os.path.join(tables, "tests.map"))
    unknown = [n for n in wanted if n not in by_name or area not in ("", by_name[n]["area"])]
    if unknown:
        sys.exit(f"no such fault{' in ' + area if area else ''}: {' '.join(unknown)}")
    chosen = [by_name[n] for n in wanted] if wanted else [f for f in every if area in ("", f["area"])]
    failed = False
    for fault in chosen:
        for problem in check(fault, tree, entries):
            print(f"{fault['at']}: fault {fault['name']}: {problem}", file=sys.stderr)
            failed = True
    if failed:
        sys.exit("the tables no longer apply to the tree: correct the faults above")
    for fault in chosen:
        first = expand(fault["tests"], programs) if programs else fault["tests"]
        then = expand(mapped(entries, fault["file"]), programs) if programs else []
        then = [t for t in then if t not in first]
        print(f"{fault['name']}|{fault['area']}|{fault['file']}|{' '.join(first)}|{' '.join(then)}|"
              f"{fault['rule']}")
elif command == "mutate":  # mutate TREE NAME
    mutate(by_name[sys.argv[4]], sys.argv[3])
PY
)
table_tool() { python3 -c "$helper" "$1" "$tables" "${@:2}"; }

full=no
if [ "${1:-}" = --full ]; then
    full=yes
    shift
fi
area=""
if [ $# -gt 0 ] && [ "$1" != --list ]; then
    if grep -qw -- "$1" <<<"$(table_tool areas)"; then
        area=$1
        shift
    fi
fi
if [ "${1:-}" = --list ]; then
    table_tool select "${2:-$area}" "$root" "" | awk -F'|' '{ printf "%-9s %-30s %s\n", $2, $1, $6 }'
    exit 0
fi

# Checked on the working tree before anything is built: a fault whose line has
# moved or changed stops the run at once.
table_tool select "$area" "$root" "" "$@" >/dev/null || exit 2
start=$(date +%s)

mkdir -p "$scratch" "$logs"
table_tool sync "$root" "$scratch"
current=""
restore() {
    if [ -n "$current" ]; then cp "$root/$current" "$scratch/$current"; fi
}
trap restore EXIT

# One build, configured once, as ./test configures its own: with the
# sanitizers, which turn a fault's stray read or write into a failure.
if [ ! -f "$bin/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$scratch" -B "$bin" -DCMAKE_BUILD_TYPE=Debug -DZELVANOR_SANITIZE=ON \
        -DZELVANOR_TESTS=ON "${launcher[@]}" >"$logs/configure.log" 2>&1 ||
        { echo "mutants: the configuration failed: $logs/configure.log"; exit 2; }
fi

# The test programs (each run whole, in its own directory) and the programs
# the tests that are scripts start (the demo replays, the fuzz corpora, the
# level checker's pack run, the hall on PostgreSQL, the programs without
# their data). The real window, the browser, Wine and the installation are
# left out, as in the fast tests.
available=$(cmake --build "$bin" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
programs=$(grep -E '_test$' <<<"$available" | tr '\n' ' ')
tools=$(grep -E '^(zelvanor|zelvanor-editor|zelvanor-levels|zelvanor_levels_held|zelvanor-hall|zelvanor-hall-verify|zelvanor-autoplay|zelvanor_data|install_data_driver|replay_.*)$' \
    <<<"$available" | tr '\n' ' ')
script_tests='\.|window|web_|wine_|install_layout|play_quiet'
faults=$(table_tool select "$area" "$root" "$programs" "$@") || exit 2
if [ -z "$faults" ]; then
    echo "mutants: no fault in ${area:-any table}"
    exit 0
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build() {  # build LOG TARGET...
    cmake --build "$bin" -j "$jobs" --target "${@:2}" >"$1" 2>&1
}

# What a list of test words asks to build and to run: the test programs, and
# one regular expression of the ctest tests ("all" is every fast test).
programs_of() { tr ' ' '\n' <<<"$*" | grep -E '_test$' | sort -u | tr '\n' ' ' || true; }
ctest_of() {
    local words
    words=$(tr ' ' '\n' <<<"$*" | sed -n 's/^ctest://p' | sort -u | paste -sd'|' || true)
    if grep -qxF all <<<"$(tr ' ' '\n' <<<"$*")"; then words=".*"; fi
    [ -n "$words" ] && echo "^($words)\$"
    return 0
}
widen() {  # the words with "all" put as every test program
    if grep -qxF all <<<"$(tr ' ' '\n' <<<"$*")"; then echo "$* $programs"; else echo "$*"; fi
}
targets_of() {  # targets_of WORD...
    local wanted
    wanted=$(programs_of "$(widen "$*")")
    # The built data (build/test/data) too: test programs read it, and no
    # target of theirs depends on it.
    if [ -n "$(ctest_of "$*")" ]; then wanted+=" $tools"; else wanted+=" zelvanor_data"; fi
    echo "$wanted"
}

# Runs test programs MUTANTS_JOBS at a time and then the ctest tests named;
# prints what failed, one test a line, nothing when all passed.
declare -A where=()
run_tests() {  # run_tests LOGDIR WORD...
    local dir=$1 program
    shift
    local run scripts
    run=$(programs_of "$(widen "$*")")
    scripts=$(ctest_of "$*")
    rm -rf "$dir" && mkdir -p "$dir"
    for program in $run; do
        [ -n "${where[$program]:-}" ] && continue
        where[$program]=$(dirname "$(find "$bin" -name "$program" -type f -perm -u+x -print -quit)")
    done
    if [ -n "$run" ]; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        for program in $run; do echo "${where[$program]} $program"; done |
            xargs -P "$jobs" -L 1 sh -c \
                'cd "$2" && timeout 600 ./"$3" --gtest_brief=1 >"$1/$3.log" 2>&1; echo $? >"$1/$3.rc"' \
                sh "$dir" 2>/dev/null
        for program in $run; do
            [ "$(cat "$dir/$program.rc")" = 0 ] && continue
            local failed
            failed=$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_]*\.[A-Za-z0-9_/]*\).*/\1/p' \
                "$dir/$program.log" | sort -u)
            if [ -n "$failed" ]; then
                sed "s/$/ ($program)/" <<<"$failed"
            else
                echo "$program (ended with $(cat "$dir/$program.rc"))"
            fi
        done
    fi
    if [ -n "$scripts" ]; then
        ctest --test-dir "$bin" -R "$scripts" -E "$script_tests" -j "$jobs" --output-on-failure \
            >"$dir/ctest.log" 2>&1 ||
            sed -n '/tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$dir/ctest.log"
    fi
    return 0
}

# Without any fault every test the faults will meet must pass: a failing one
# would pass for a catch.
needed=$(cut -d'|' -f4,5 <<<"$faults" | tr '|\n' '  ')
[ $full = yes ] && needed+=" all"
echo "mutants: building the copy in $bin"
# shellcheck disable=SC2046
build "$logs/build.log" $(targets_of "$needed") ||
    { echo "mutants: the build failed: $logs/build.log"; exit 2; }
# shellcheck disable=SC2086
failing=$(run_tests "$logs/baseline" $needed)
if [ -n "$failing" ]; then
    echo "mutants: without any fault these tests fail (logs in $logs/baseline):"
    sed 's/^/  /' <<<"$failing"
    exit 2
fi
echo "mutants: without any fault every test passes ($(($(date +%s) - start)) s)"

# Builds the fault in hand; one that does not build is an error of the table.
build_fault() {  # build_fault WORD...
    # shellcheck disable=SC2046
    build "$logs/$name.build.log" $(targets_of "$*") && return 0
    broken+=("$name")
    echo "mutants: $name does not build: $logs/$name.build.log"
    return 1
}

survivors=()
broken=()
report=$logs/report${area:+-$area}.txt
: >"$report"
while IFS='|' read -r name _ file hinted mapped rule; do
    fault_start=$(date +%s)
    current=$file
    table_tool mutate "$scratch" "$name"
    # The tests the table names first, which nearly always catch the fault;
    # then those of its file; with --full, every fast test.
    caught=""
    built=yes
    steps=("$hinted" "$mapped")
    [ $full = yes ] && steps+=(all)
    for step in "${steps[@]}"; do
        [ -z "$step" ] && continue
        # shellcheck disable=SC2086
        if ! build_fault $step; then
            built=no
            break
        fi
        # shellcheck disable=SC2086
        caught=$(run_tests "$logs/$name" $step)
        [ -n "$caught" ] && break
    done
    restore
    current=""
    [ $built = no ] && continue
    seconds=$(($(date +%s) - fault_start))
    if [ -n "$caught" ]; then
        line="caught   $name (${seconds} s) by $(head -n 1 <<<"$caught")"
        extra=$(($(wc -l <<<"$caught") - 1))
        [ "$extra" -gt 0 ] && line+=" and $extra more"
    else
        line="SURVIVED $name (${seconds} s): $rule"
        survivors+=("$name")
    fi
    echo "$line" | tee -a "$report"
done <<<"$faults"

total=$(($(date +%s) - start))
count=$(wc -l <<<"$faults")
echo "mutants: $count faults in $((total / 60)) min $((total % 60)) s; report in $report"
if [ ${#broken[@]} -gt 0 ]; then
    echo "mutants: these faults do not build, correct them in the table: ${broken[*]}"
    exit 2
fi
if [ ${#survivors[@]} -gt 0 ]; then
    echo "mutants: ${#survivors[@]} survived; each needs a test that catches it:"
    table_tool select "$area" "$root" "" "${survivors[@]}" |
        awk -F'|' '{ printf "  %s (%s): %s\n", $1, $3, $6 }'
    exit 1
fi
echo "mutants: every fault was caught"
