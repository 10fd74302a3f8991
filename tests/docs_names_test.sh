#!/usr/bin/env bash
# What the documents and the code's comments name must be there: a file moved
# or renamed, a command or an option dropped, leaves a name that sends the
# reader nowhere. Read: README.md, docs/*.md and the other README.md pages
# whole; the comments of the C++, JavaScript, shell, CMake and Python files.
# Checked:
#  - paths into the source tree (`platform/pc/answers.h`, `scripts/soak.sh`,
#    and from a file's folder or platform/ as the code says them:
#    `pc/answers.h`, `window/window_test.sh`, `../hall/README.md`), and bare
#    source file names (`helper_posix.cpp`), which some tracked file must bear;
#    paths under build/, with a pattern (`niveau.NNN`, `*.txt`) or outside the
#    tree (the game directory's, the system's) are left alone;
#  - the code's names the pages give in MixedCase (`HandIgnored`), which some
#    source file must hold;
#  - the headings that links into a page name (`building.md#windows-64-bit`);
#  - the `./play` and `./test` words the documents use;
#  - the options the documents give our programs (`zelvanor --replay`, and in a
#    page about one program every `--option` it names), against what each
#    program's usage lists.
# Prints each missing name with where it is named, and fails if there is one.
# Usage: tests/docs_names_test.sh SOURCE_DIR GAME EDITOR LEVEL_TOOL HALL
set -uo pipefail
src="$1"
game="$2" editor="$3" levels="$4" hall="$5"
cd "$src" || exit 1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

git ls-files --cached --others --exclude-standard >"$work/tracked" 2>/dev/null || find . -type f -not -path './build*' -not -path './.git/*' \
    -not -path '*/node_modules/*' | sed 's#^\./##' >"$work/tracked"
sed 's#.*/##' "$work/tracked" | sort -u >"$work/basenames"
# The first folders a path into the tree can start with: the top ones and
# platform/'s, as the code names them from inside platform/.
{
    sed -n 's#/.*##p' "$work/tracked"
    sed -n 's#^platform/\([^/]*\)/.*#\1#p' "$work/tracked"
} | sort -u >"$work/roots"

docs=$(grep -E '^(README\.md|docs/[^/]*\.md|[^/]*/README\.md)$' "$work/tracked")
code=$(grep -E '\.(cpp|h|mjs|js|sh|cmake|py)$|(^|/)CMakeLists\.txt$|^(play|test)$' "$work/tracked" |
    grep -v -E '^(fuzz/corpus|demos)/')

# FILE<TAB>LINE<TAB>TEXT for every line of the documents and every comment.
{
    for f in $docs; do
        awk -v f="$f" '{ print f "\t" NR "\t" $0 }' "$f"
    done
    for f in $code; do
        case "$f" in
        *.cpp | *.h | *.mjs | *.js)
            # After `//` not part of an address; the lines of a /* */ block.
            awk -v f="$f" '
                /\/\*/ { block = 1 }
                block { print f "\t" NR "\t" $0; if ($0 ~ /\*\//) block = 0; next }
                { line = $0; while ((i = index(line, "//")) > 0) {
                      if (i > 1 && substr(line, i - 1, 1) == ":") { line = substr(line, i + 2); continue }
                      print f "\t" NR "\t" substr(line, i + 2); break } }' "$f"
            ;;
        *)
            awk -v f="$f" 'NR == 1 && /^#!/ { next }
                { if (match($0, /(^|[ \t])#/)) print f "\t" NR "\t" substr($0, RSTART + RLENGTH) }' "$f"
            ;;
        esac
    done
} >"$work/texts"

missing="$work/missing"
: >"$missing"

# ---- paths
awk -F'\t' '{
    text = $3
    while (match(text, /(\.\.\/|\.\/)*[A-Za-z0-9_+-][A-Za-z0-9_.+-]*(\/[A-Za-z0-9_.+*-]+)+\/?|[A-Za-z0-9_+-][A-Za-z0-9_.+-]*\.(cpp|h|sh|mjs|js|py|cmake|md|html|css)/)) {
        tok = substr(text, RSTART, RLENGTH)
        before = RSTART > 1 ? substr(text, RSTART - 1, 1) : ""
        text = substr(text, RSTART + RLENGTH)
        # Part of a longer word, an address or a path outside the tree.
        if (before ~ /[\/~$%.:@<>*A-Za-z0-9]/) continue
        if (substr(text, 1, 1) ~ /[A-Za-z0-9_(]/) continue
        print $1 "\t" $2 "\t" tok
    }
}' "$work/texts" >"$work/paths"

# A word in capitals stands for any name (`fuzz/corpus/TARGET`, `NAME_fuzz.cpp`).
placeholder() {
    local w
    for w in $(echo "$1" | grep -oE '(^|[/_.-])[A-Z][A-Z0-9]+([/_.-]|$)' | tr -d '/_.-'); do
        case "$w" in README | HACKING | LISEZMOI) ;; *) return 0 ;; esac
    done
    return 1
}
while IFS=$'\t' read -r file line tok; do
    tok="${tok%.}"
    case "$tok" in
    build/* | build-* | */build/* | *'*'* | *NNN* | *XXX* | *...*) continue ;;
    esac
    dir="${file%/*}"
    [ "$dir" = "$file" ] && dir=.
    rel="${tok#./}"
    if [[ "$rel" != */* ]]; then
        # A bare file name: some tracked file bears it.
        grep -qxF -- "$rel" "$work/basenames" && continue
        [ -e "$dir/$rel" ] && continue
        placeholder "$rel" && continue
        # A name the file's own code uses (`place.h`, a field) is no file's.
        grep -v '^ *//' "$file" | grep -v '#include' | grep -qF -- "$rel" && continue
        echo "$file:$line: no file named $rel" >>"$missing"
        continue
    fi
    rel="${rel%/}"
    up="$rel"
    while [[ "$up" == ../* ]]; do up="${up#../}"; done
    first="${up%%/*}"
    # Only a path that starts where the tree does: a top folder, one of
    # platform/'s, one beside the file, or a way up from it that arrives.
    if ! grep -qxF -- "$first" "$work/roots" && [ ! -d "$dir/$first" ] && [ ! -e "$dir/$rel" ]; then
        continue
    fi
    placeholder "$rel" && [ ! -e "$dir/$rel" ] && continue
    found=0
    d="$dir"
    while :; do
        [ -e "$d/$rel" ] && { found=1; break; }
        [ "$d" = . ] && break
        d="${d%/*}"
        [[ "$d" == */* ]] || { [ -e "$d/$rel" ] && found=1; d=.; }
    done
    [ $found = 1 ] || [ -e "platform/$rel" ] && continue
    echo "$file:$line: no $rel" >>"$missing"
done <"$work/paths"

# ---- a link's place in a page: `[...](page.md#place)` needs that heading.
slugs() {
    awk '/^#+ / { sub(/^#+ /, ""); $0 = tolower($0); gsub(/[^a-z0-9 _-]/, ""); gsub(/ /, "-"); print }' "$1"
}
for f in $docs; do
    grep -noE '\]\([^) ]*#[^) ]+\)' "$f" | while IFS= read -r hit; do
        line="${hit%%:*}"
        link="${hit#*](}"
        link="${link%)}"
        page="${link%%#*}"
        place="${link#*#}"
        dir="${f%/*}"
        [ "$dir" = "$f" ] && dir=.
        target="$f"
        [ -n "$page" ] && target="$dir/$page"
        case "$page" in http*) continue ;; esac
        [ -f "$target" ] || continue # a missing page is told with the paths
        slugs "$target" | grep -qxF -- "$place" || echo "$f:$line: no heading #$place in ${page:-$f}" >>"$missing"
    done
done

# ---- the code's names: a routine, type or constant the pages name in
# MixedCase (`HandIgnored`, `BeginKeptGame()`) is a word of some source file.
code_words="$work/code-words"
grep -E '\.(cpp|h|mjs|js|html)$' "$work/tracked" | xargs cat 2>/dev/null | grep -oE '[A-Za-z_][A-Za-z0-9_]*' |
    sort -u >"$code_words"
for f in $(echo "$docs" | grep -E '^(README\.md|docs/.*|hall/README\.md)$'); do
    awk -v f="$f" '{
        text = $0
        while (match(text, /`[A-Z][a-z0-9]+([A-Z][a-z0-9]*)+(\(\))?`/)) {
            name = substr(text, RSTART + 1, RLENGTH - 2)
            sub(/\(\)$/, "", name)
            print f ":" NR ": no " name " in the code"
            text = substr(text, RSTART + RLENGTH)
        }
    }' "$f"
done | while IFS= read -r said; do
    name="${said##*: no }"
    name="${name% in the code}"
    grep -qxF -- "$name" "$code_words" || echo "$said" >>"$missing"
done

# ---- ./play and ./test
play_words="editor web"
test_words="$(sed -n 's/.*usage: \.\/test \[\(.*\)\].*/\1/p' test | tr '|' ' ')"
for f in $docs; do
    awk -v f="$f" '{
        text = $0
        while (match(text, /\.\/(play|test)( +[^ `|#;)]+)?/)) {
            print f "\t" NR "\t" substr(text, RSTART, RLENGTH)
            text = substr(text, RSTART + RLENGTH)
        }
    }' "$f"
done >"$work/commands"
while IFS=$'\t' read -r file line cmd; do
    word="${cmd#./* }"
    [ "$word" = "$cmd" ] && continue
    case "$cmd" in
    ./play*) words="$play_words" ;;
    *) words="$test_words" ;;
    esac
    case "$word" in --*) continue ;; esac
    [[ " $words " == *" $word "* ]] || echo "$file:$line: ${cmd%% *} has no '$word'" >>"$missing"
done <"$work/commands"

# ---- options
"$game" --help >"$work/help-zelvanor" 2>&1
"$editor" --help >"$work/help-zelvanor-editor" 2>&1
"$levels" --help >"$work/help-zelvanor-levels" 2>&1
"$hall" --help >"$work/help-zelvanor-hall" 2>&1
for p in zelvanor zelvanor-editor zelvanor-levels zelvanor-hall; do
    grep -q -- '--' "$work/help-$p" || echo "$p --help lists no option" >>"$missing"
done
# A page about one program: its bare `--option`s are that program's.
page_program() {
    case "$1" in
    hall/README.md) echo zelvanor-hall ;;
    docs/levels.md) echo zelvanor-levels ;;
    docs/playing.md) echo zelvanor ;;
    esac
}
for f in $docs; do
    awk -v f="$f" -v own="$(page_program "$f")" '
        /^    / || /^```/ { code = 1 }
        {
            text = $0
            # A command of ours: its options up to the end of its span.
            while (match(text, /(\.\/play( editor)?|zelvanor(-editor|-levels|-hall)?(\.exe)?)( +[^`|;#]*)?/)) {
                span = substr(text, RSTART, RLENGTH)
                text = substr(text, RSTART + RLENGTH)
                prog = span
                sub(/ .*/, "", prog)
                sub(/\.exe$/, "", prog)
                if (prog == "./play") prog = (span ~ /^\.\/play editor/) ? "zelvanor-editor" : "zelvanor"
                if (substr(text, 1, 1) ~ /[A-Za-z0-9_.\/-]/ && span !~ / /) continue
                rest = span
                while (match(rest, /(^| )--[a-z][a-z-]*/)) {
                    opt = substr(rest, RSTART, RLENGTH); sub(/^ /, "", opt)
                    print f "\t" NR "\t" prog "\t" opt
                    rest = substr(rest, RSTART + RLENGTH)
                }
            }
            if (own == "") next
            text = $0
            while (match(text, /`--[a-z][a-z-]*[ `=]/)) {
                opt = substr(text, RSTART + 1, RLENGTH - 2)
                print f "\t" NR "\t" own "\t" opt
                text = substr(text, RSTART + RLENGTH)
            }
        }' "$f"
done | sort -u >"$work/options"
while IFS=$'\t' read -r file line prog opt; do
    grep -qE -- "(^|[^a-z-])$opt([^a-z-]|\$)" "$work/help-$prog" ||
        echo "$file:$line: $prog does not list $opt" >>"$missing"
done <"$work/options"

if [ -s "$missing" ]; then
    sort -u "$missing"
    echo "FAIL: $(sort -u "$missing" | wc -l) names the documents or comments give are not there"
    exit 1
fi
echo "every file, command and option the documents and comments name is there" \
    "($(wc -l <"$work/paths") paths, $(wc -l <"$work/commands") commands, $(wc -l <"$work/options") options)"
