#!/usr/bin/env bash
# The mutation run: each fault of scripts/mutants.table is made, one at a time,
# in a scratch copy of the tree (build/mutants/src), built incrementally and
# put to the fast tests; the faults no test notices (survivors) are printed
# with the rule each one breaks.
#   scripts/mutants.sh             every fault of the table
#   scripts/mutants.sh NAME...     only these faults
#   scripts/mutants.sh --list      the faults and their rules, nothing built
# Exits 1 when a fault survives, 2 when a fault no longer applies or does not
# build, or when the tests fail without any fault.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
table=$root/scripts/mutants.table
scratch=$root/build/mutants/src
bin=$scratch/build/test
logs=$root/build/mutants/logs
jobs=$(nproc 2>/dev/null || echo 2)

# The table's reader and the copy's keeper: one line matched and replaced per
# change, leading spaces ignored, every change checked to apply exactly once.
helper=$(
    cat <<'PY'
import os, shutil, subprocess, sys

def read_table(path):
    faults, fault = [], None
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.rstrip("\n")
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        key, _, value = text.partition(" ")
        value = value.strip()
        where = f"{path}:{number}"
        if key == "fault":
            fault = {"name": value, "rule": "", "file": "", "tests": [], "changes": [], "at": where}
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

def check(fault, tree):
    problems = []
    if not fault["rule"]:
        problems.append("no rule")
    if not fault["file"].startswith(("game/", "levels/", "display/")):
        problems.append(f"file '{fault['file']}' is not in game/, levels/ or display/")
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

command, table = sys.argv[1], sys.argv[2]
faults = read_table(table)
names = [f["name"] for f in faults]
duplicated = sorted({n for n in names if names.count(n) > 1})
if duplicated:
    sys.exit(f"{table}: faults named twice: {' '.join(duplicated)}")
by_name = {f["name"]: f for f in faults}
if command == "select":  # select TREE [NAME...]: checks, then prints name|tests|rule
    tree, wanted = sys.argv[3], sys.argv[4:]
    unknown = [n for n in wanted if n not in by_name]
    if unknown:
        sys.exit(f"no such fault: {' '.join(unknown)}")
    chosen = [by_name[n] for n in wanted] if wanted else faults
    failed = False
    for fault in chosen:
        for problem in check(fault, tree):
            print(f"{fault['at']}: fault {fault['name']}: {problem}", file=sys.stderr)
            failed = True
    if failed:
        sys.exit("the table no longer applies to the tree: correct the faults above")
    for fault in chosen:
        print(f"{fault['name']}|{fault['file']}|{' '.join(fault['tests'])}|{fault['rule']}")
elif command == "mutate":  # mutate TREE NAME
    mutate(by_name[sys.argv[4]], sys.argv[3])
elif command == "sync":  # sync TREE COPY
    sync(sys.argv[3], sys.argv[4])
PY
)
table_tool() { python3 -c "$helper" "$1" "$table" "${@:2}"; }

if [ "${1:-}" = "--list" ]; then
    table_tool select "$root" | awk -F'|' '{ printf "%-28s %s\n", $1, $4 }'
    exit 0
fi

# Checked on the working tree before anything is built: a fault whose line has
# moved or changed stops the run at once.
faults=$(table_tool select "$root" "$@") || exit 2
start=$(date +%s)

mkdir -p "$scratch" "$logs"
table_tool sync "$root" "$scratch"
current=""
restore() {
    if [ -n "$current" ]; then cp "$root/$current" "$scratch/$current"; fi
}
trap restore EXIT

# One build, configured once, as ./test configures its own: with the
# sanitizers, which turn a fault's stray read or write into a failure, and the
# same layout, so ccache serves what ./test has already compiled.
if [ ! -f "$bin/CMakeCache.txt" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$scratch" -B "$bin" -DCMAKE_BUILD_TYPE=Debug -DZELVANOR_SANITIZE=ON \
        -DZELVANOR_TESTS=ON "${launcher[@]}" >"$logs/configure.log" 2>&1 ||
        { echo "mutants: the configuration failed: $logs/configure.log"; exit 2; }
fi

# The fast tests, minus the programs that link none of game/, levels/ and
# display/ (sdl_*, web_*): the test programs, each run whole, and the tests
# that are scripts (the demo replays, the fuzz corpora, the programs without
# their data). The real window, the browser, the installation and ./play's
# output are left out, as in the fast tests.
targets=$(cmake --build "$bin" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' |
    grep -E '^(zelvanor|zelvanor-editor|zelvanor_data|replay_.*|.*_test)$' | grep -vE '^(sdl|web)_' |
    tr '\n' ' ')
programs=$(tr ' ' '\n' <<<"$targets" | grep '_test$' | tr '\n' ' ')
script_tests='\.|^sdl_|^web_|window|web_browser|install|play_quiet'
while IFS='|' read -r name _ hinted _; do
    for program in $hinted; do
        grep -qw -- "$program" <<<"$programs" ||
            { echo "mutants: fault $name names $program, which is no test program"; exit 2; }
    done
done <<<"$faults"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

build() {  # build LOG TARGET...
    cmake --build "$bin" -j "$jobs" --target "${@:2}" >"$1" 2>&1
}

# Runs test programs two at a time and then, with "all", the script tests;
# prints what failed, one test a line, nothing when all passed.
run_tests() {  # run_tests LOGDIR all|none PROGRAM...
    local dir=$1 scripts=$2
    shift 2
    rm -rf "$dir" && mkdir -p "$dir"
    if [ $# -gt 0 ]; then
        # shellcheck disable=SC2016 # expanded by the inner shell
        printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
            'cd "$1/tests" && timeout 300 ./"$2" --gtest_brief=1 >"$3/$2.log" 2>&1; echo $? >"$3/$2.rc"' \
            sh "$bin" {} "$dir"
        local program
        for program in "$@"; do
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
    if [ "$scripts" = all ]; then
        ctest --test-dir "$bin" -E "$script_tests" -j "$jobs" --output-on-failure \
            >"$dir/ctest.log" 2>&1 ||
            sed -n '/tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$dir/ctest.log"
    fi
    return 0
}

# Without any fault every test must pass: a failing one would pass for a catch.
echo "mutants: building the copy in $bin"
# shellcheck disable=SC2086
build "$logs/build.log" $targets || { echo "mutants: the build failed: $logs/build.log"; exit 2; }
# shellcheck disable=SC2086
failing=$(run_tests "$logs/baseline" all $programs)
if [ -n "$failing" ]; then
    echo "mutants: without any fault these tests fail (logs in $logs/baseline):"
    sed 's/^/  /' <<<"$failing"
    exit 2
fi
echo "mutants: without any fault every test passes ($(($(date +%s) - start)) s)"

# Builds the fault in hand; one that does not build is an error of the table.
build_fault() {  # build_fault TARGET...
    build "$logs/$name.build.log" "$@" && return 0
    broken+=("$name")
    echo "mutants: $name does not build: $logs/$name.build.log"
    return 1
}

survivors=()
broken=()
report=$logs/report.txt
: >"$report"
while IFS='|' read -r name file hinted rule; do
    fault_start=$(date +%s)
    current=$file
    table_tool mutate "$scratch" "$name"
    # The programs the table names first, which nearly always catch the
    # fault; only a fault they miss costs the whole build and run.
    caught=""
    built=yes
    if [ -n "$hinted" ]; then
        # shellcheck disable=SC2086
        if build_fault $hinted; then
            # shellcheck disable=SC2086
            caught=$(run_tests "$logs/$name" none $hinted)
        else
            built=no
        fi
    fi
    if [ $built = yes ] && [ -z "$caught" ]; then
        # shellcheck disable=SC2086
        if build_fault $targets; then
            rest=$(tr ' ' '\n' <<<"$programs" | grep -vxF -f <(tr ' ' '\n' <<<"$hinted" | grep .) |
                tr '\n' ' ' || true)
            # shellcheck disable=SC2086
            caught=$(run_tests "$logs/$name" all $rest)
        else
            built=no
        fi
    fi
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
    table_tool select "$root" "${survivors[@]}" | awk -F'|' '{ printf "  %s (%s): %s\n", $1, $2, $4 }'
    exit 1
fi
echo "mutants: every fault was caught"
