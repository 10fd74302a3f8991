#!/usr/bin/env bash
# Installs the Debian package for real, as on a fresh Debian 12, and checks
# what a player gets. In a minimal bookworm root made by debootstrap:
# `apt-get install ./zelvanor_*.deb`, `man zelvanor` (man-db is installed
# there first: a minimal root has none), the programs' --help and --version,
# the desktop entries' commands on a new user's PATH; then the game and the
# editor started from their desktop entries' commands by that user, from
# another directory, in windows on an Xvfb of this machine (read back with
# xwd): the flame title, the game directory set up, the editor's first prompt;
# at last `apt-get remove`, which must leave the player's files.
#
# Usage: scripts/check-package.sh [PACKAGE.deb]
#   Without PACKAGE.deb, scripts/package.sh builds build/package/zelvanor_*.deb.
# Needs root (debootstrap, chroot, mounts), the network to Debian's archive and
# a few minutes, so ./test does not run it. The fresh root is made once and
# kept as build/check-package/bookworm-minbase.tar (delete it to make it
# anew); each run unpacks it into build/check-package/root, which is removed
# after a run that passed and kept for a look after one that failed.
# Environment: MIRROR (default http://deb.debian.org/debian).
# Prints one line per check and a verdict; exits with 1 on any failure.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

# /proc, /dev, /sys and the X socket are mounted into the root in a mount
# namespace of this script's own: when it ends, however it ends, they are
# gone from the machine.
if [ -z "${ZELVANOR_CHECK_NAMESPACE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "check-package: run it as root (sudo $0)" >&2; exit 1; }
    ZELVANOR_CHECK_NAMESPACE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

started=$(date +%s)
base="$here/build/check-package"
cache="$base/bookworm-minbase.tar"
root="$base/root"
log="$base/check.log"
mirror="${MIRROR:-http://deb.debian.org/debian}"
mkdir -p "$base"
: >"$log"

failures=0
say() { echo "$*" | tee -a "$log"; }
pass() { say "ok    $*"; }
fail() {
    say "FAIL  $*"
    failures=$((failures + 1))
}
die() {
    fail "$*"
    exit 1
}

# ---------------------------------------------------------------- cleaning up
xvfb=""
pids=()
mounted() { awk -v r="$root" '$2 == r || index($2, r "/") == 1 {print $2}' /proc/self/mounts; }
cleanup() {
    local pid
    for pid in "${pids[@]}" $xvfb; do
        kill "$pid" 2>/dev/null
    done
    # What still runs in the root was started by this script, through the
    # programs it started there.
    for pid in /proc/[0-9]*; do
        [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "${pid#/proc/}" 2>/dev/null
    done
    wait 2>/dev/null
    local mount
    for mount in $(mounted | sort -r); do
        umount "$mount" 2>/dev/null || umount -l "$mount"
    done
    if [ "$failures" -eq 0 ] && [ -z "$(mounted)" ]; then
        rm -rf --one-file-system "$root"
    elif [ -d "$root" ]; then
        echo "check-package: kept $root and $log for a look" >&2
    fi
}
trap cleanup EXIT
trap 'fail "interrupted"; exit 1' INT TERM

# ---------------------------------------------------------------- the package
"$here/scripts/setup.sh" test debootstrap x11-apps imagemagick >>"$log" 2>&1 ||
    die "the tools of this machine (scripts/setup.sh debootstrap x11-apps imagemagick)"
if [ $# -ge 1 ]; then
    deb="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
else
    step=$(date +%s)
    "$here/scripts/package.sh" >>"$log" 2>&1 || die "scripts/package.sh (see $log)"
    say "built the package with scripts/package.sh in $(($(date +%s) - step)) s"
    deb="$(ls "$here"/build/package/zelvanor_*.deb | head -n 1)"
fi
[ -f "$deb" ] || die "no package $deb"
say "package $(basename "$deb"): $(stat -c %s "$deb") bytes," \
    "installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"
say "Depends: $(dpkg-deb -f "$deb" Depends)"

# ---------------------------------------------------------------- a fresh root
if [ ! -s "$cache" ]; then
    step=$(date +%s)
    rm -rf --one-file-system "$base/bootstrap"
    debootstrap --variant=minbase bookworm "$base/bootstrap" "$mirror" >>"$log" 2>&1 ||
        die "debootstrap (see $log)"
    say "made a minimal bookworm root with debootstrap from $mirror in $(($(date +%s) - step)) s"
    tar -C "$base/bootstrap" -cf "$cache.part" . && mv "$cache.part" "$cache" || die "keeping the root in $cache"
    rm -rf --one-file-system "$base/bootstrap"
fi
[ -z "$(mounted)" ] || die "something is still mounted in $root"
rm -rf --one-file-system "$root"
mkdir -p "$root"
tar -C "$root" -xf "$cache" || die "unpacking $cache"

cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service of a package starts in the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mkdir -p "$root/tmp/.X11-unix"
mount -t proc proc "$root/proc" &&
    mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" &&
    mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" &&
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || die "mounting /proc, /dev, /sys and /tmp/.X11-unix"

# inside COMMAND...: as root in the fresh root, with a clean environment.
inside() {
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# as_player COMMAND: a shell line run by the player, in a login shell as a
# desktop session gives it: the PATH of /etc/login.defs, HOME its own.
as_player() { chroot "$root" /usr/sbin/runuser -l player -c "$1"; }

# ---------------------------------------------------------------- apt-get install
inside apt-get update >>"$log" 2>&1 || die "apt-get update in the root"
inside dpkg-query -W -f '${Package}\n' | sort >"$base/before.txt"
cp "$deb" "$root/tmp/"
name="$(basename "$deb")"
install_start=$(date +%s.%N)
inside apt-get install -y "./tmp/$name" >"$base/install.log" 2>&1
status=$?
install_end=$(date +%s.%N)
cat "$base/install.log" >>"$log"
[ $status -eq 0 ] || die "apt-get install ./$name (see $log)"
inside dpkg-query -W -f '${Package}\n' | sort >"$base/after.txt"
comm -13 "$base/before.txt" "$base/after.txt" | grep -vx zelvanor >"$base/pulled.txt"
pass "apt-get install ./$name: $(wc -l <"$base/pulled.txt") packages pulled in," \
    "$(awk -v a="$install_start" -v b="$install_end" 'BEGIN { printf "%.0f", b - a }') s;" \
    "$(grep -o 'Need to get [0-9.,]* [kMG]*B' "$base/install.log" | head -n 1)"
grep -q 'W: \|E: ' "$base/install.log" && fail "apt-get warned: $(grep 'W: \|E: ' "$base/install.log" | head -n 3)"
inside dpkg-query -W -f '${Status}' zelvanor | grep -q 'install ok installed' ||
    fail "dpkg does not count zelvanor as installed"

# ---------------------------------------------------------------- the manual pages
# A standard Debian install has man-db; a minimal root has not.
inside apt-get install -y man-db >>"$log" 2>&1 && say "note  man-db installed in the root for man" ||
    fail "apt-get install man-db"
for page in zelvanor zelvanor-editor zelvanor-levels; do
    text="$(inside env MANPAGER=cat MANWIDTH=80 man "$page" 2>"$base/man.stderr")"
    if grep -q '^NAME' <<<"$text" && grep -q "^ *$page " <<<"$text" && [ ! -s "$base/man.stderr" ]; then
        pass "man $page"
    else
        fail "man $page: $(head -n 3 "$base/man.stderr")"
    fi
done

# ---------------------------------------------------------------- the programs
inside useradd --create-home --shell /bin/bash player || die "useradd player"
for program in zelvanor zelvanor-editor; do
    for option in --help --version; do
        out="$(as_player "$program $option" 2>"$base/option.stderr")"
        status=$?
        if [ $status -eq 0 ] && [ -n "$out" ] && [ ! -s "$base/option.stderr" ]; then
            pass "$program $option: $(head -n 1 <<<"$out")"
        else
            fail "$program $option: exit $status, $(head -n 2 "$base/option.stderr")"
        fi
    done
done
# The level tool has commands, not options: its usage, and a shipped level shown.
as_player "zelvanor-levels" >/dev/null 2>"$base/levels.stderr"
status=$?
[ $status -eq 2 ] && grep -q '^usage: zelvanor-levels' "$base/levels.stderr" &&
    pass "zelvanor-levels alone: its usage, exit 2" || fail "zelvanor-levels alone: exit $status"
out="$(as_player "zelvanor-levels show /usr/share/games/zelvanor/niveaux/niveau.001" 2>&1)"
grep -q '^GRID:' <<<"$out" && pass "zelvanor-levels show: the first shipped level as text" ||
    fail "zelvanor-levels show: $(head -n 2 <<<"$out")"

# ---------------------------------------------------------------- the desktop entries
# The command of each entry, its field codes (%f, %u...) left out.
declare -A exec_of
for desktop in "$root"/usr/share/applications/*.desktop; do
    entry="$(basename "$desktop")"
    command="$(sed -n 's/^Exec=//p' "$desktop" | head -n 1 | sed 's/ *%[a-zA-Z]//g')"
    exec_of[$entry]="$command"
    icon="$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)"
    sizes="$(cd "$root/usr/share/icons/hicolor" 2>/dev/null && ls -d -- */apps/"$icon".png 2>/dev/null | cut -d/ -f1 | tr '\n' ' ')"
    [ -n "$sizes" ] && pass "$entry: Icon=$icon drawn at $sizes" || fail "$entry: no icon $icon in the hicolor theme"
    if where="$(as_player "command -v ${command%% *}")"; then
        pass "$entry: Exec=$command is $where"
    else
        fail "$entry: Exec=$command is not on the player's PATH"
    fi
done
game_entry=""
editor_entry=""
for entry in "${!exec_of[@]}"; do
    case "$entry" in
    *.Editor.desktop) editor_entry="$entry" ;;
    *) game_entry="$entry" ;;
    esac
done
[ -n "$game_entry" ] && [ -n "$editor_entry" ] || die "the game's and the editor's desktop entries"

# ---------------------------------------------------------------- windows
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$base/display" 2>"$base/xvfb.log" &
xvfb=$!
for _ in $(seq 1 200); do
    [ -s "$base/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
done
[ -s "$base/display" ] || die "Xvfb did not start: $(head -n 3 "$base/xvfb.log")"
display=":$(head -n 1 "$base/display")"
export DISPLAY="$display"
gamedir="$root/home/player/.local/share/zelvanor"

# launch NAME ENTRY: the entry's command started by the player from /tmp;
# then $wid (its window), $pid (its process), $shots (its pictures).
launch() {
    local name="$1" command="${exec_of[$2]}"
    as_player "cd /tmp && DISPLAY=$display exec $command" >"$base/$name.stdout" 2>"$base/$name.stderr" &
    session=$!
    pids+=("$session")
    wid=""
    pid=""
    local window
    for _ in $(seq 1 600); do
        # The shown window that names its process (the root window names none).
        for window in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
            pid="$(xdotool getwindowpid "$window" 2>/dev/null)" && [ -n "$pid" ] && wid="$window" && break
        done
        [ -n "$wid" ] && break
        kill -0 "$session" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$wid" ] || { fail "$name: no window ($(head -n 3 "$base/$name.stderr"))"; return 1; }
    pids+=("$pid")
}
# quiet NAME: what the program said on stderr fails the check, but for the
# sound library's complaints on a machine without a sound card.
quiet() {
    local said
    said="$(grep -v '^ALSA lib ' "$base/$1.stderr")"
    [ -z "$said" ] || fail "the $1 said on stderr: $(head -n 3 <<<"$said")"
    grep -q '^ALSA lib ' "$base/$1.stderr" &&
        say "note  the $1's sound library found no sound card: $(grep -c '^ALSA lib ' "$base/$1.stderr") lines on stderr"
}
# shot FILE: the window's picture.
shot() { xwd -display "$display" -id "$wid" -silent -out "$1" 2>/dev/null; }
# The share of the picture's pixels that are not dark.
lit() { convert "$1" -colorspace gray -threshold 8% -format '%[fx:mean]' info: 2>/dev/null; }
# How many pixels differ between two pictures.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
# The box (WxH+X+Y) of the picture's pixels that are not dark.
lit_box() { convert "$1" -colorspace gray -threshold 8% -format '%@' info: 2>/dev/null; }
stop() {
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    wait "$session" 2>/dev/null
    # Its window gone, the next program's is the only one.
    for _ in $(seq 1 50); do
        xdotool getwindowname "$wid" >/dev/null 2>&1 || break
        sleep 0.1
    done
}

# The game: the flame title, lit and burning (two pictures differ).
if launch game "$game_entry"; then
    seen=""
    for _ in $(seq 1 120); do
        shot "$base/title1.xwd" && sleep 0.3 && shot "$base/title2.xwd" || break
        share="$(lit "$base/title1.xwd")"
        changed="$(differ "$base/title1.xwd" "$base/title2.xwd")"
        if awk -v s="${share:-0}" 'BEGIN { exit !(s > 0.2) }' && [ "${changed:-0}" -gt 0 ] 2>/dev/null; then
            seen=yes
            break
        fi
        sleep 0.2
    done
    [ -n "$seen" ] && pass "the game's window shows the flame title: $(printf '%.0f' "$(awk -v s="$share" 'BEGIN{print s*100}')")% lit, $changed pixels burning between two looks" ||
        fail "the game's window never showed the title (last picture $base/title1.xwd, ${share:-?} lit, ${changed:-?} changed)"
    user="$(awk '/^Uid:/ {print $2}' "/proc/$pid/status" 2>/dev/null)"
    [ -n "$user" ] && [ "$user" -ne 0 ] && pass "the game runs as the player (uid $user)" || fail "the game runs as uid ${user:-?}"
    cwd="$(readlink "/proc/$pid/cwd")"
    [ "$cwd" = "$gamedir" ] && pass "the game runs in ~/.local/share/zelvanor" || fail "the game runs in ${cwd#"$root"}"
    missing=""
    for file in briks.pcx tamizo.pcx film/film.001 fonds/data.010 niveaux/niveau.001 niveaux/niveau.050 .shipped; do
        [ -s "$gamedir/$file" ] || missing+=" $file"
    done
    [ -z "$missing" ] && pass "the game directory is set up with the shipped data" || fail "the game directory lacks$missing"
    strangers="$(find "$gamedir" ! -uid "$(inside id -u player)" | head -n 3)"
    [ -z "$strangers" ] && pass "the player owns the game directory" || fail "not the player's: ${strangers//"$root"/}"
    stop
    quiet game
fi

# The editor: its first prompt, a line of text at the top of a dark screen.
if launch editor "$editor_entry"; then
    seen=""
    for _ in $(seq 1 120); do
        shot "$base/editor.xwd" || break
        box="$(lit_box "$base/editor.xwd")"
        height="$(convert "$base/editor.xwd" -format '%h' info: 2>/dev/null)"
        # WxH+X+Y: something lit, all of it in the top tenth of the window.
        if [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 20 ] &&
            [ $((BASH_REMATCH[2] + BASH_REMATCH[4])) -le $((height / 10)) ]; then
            seen=yes
            break
        fi
        sleep 0.2
    done
    [ -n "$seen" ] && pass "the editor's window shows its first prompt (text at $box)" ||
        fail "the editor's window never showed its first prompt (last picture $base/editor.xwd, lit ${box:-?})"
    cwd="$(readlink "/proc/$pid/cwd")"
    [ "$cwd" = "$gamedir" ] && pass "the editor runs in ~/.local/share/zelvanor" || fail "the editor runs in ${cwd#"$root"}"
    stop
    quiet editor
fi

# ---------------------------------------------------------------- apt-get remove
find "$root/home/player" -type f | sort >"$base/player-files.txt"
inside apt-get remove -y zelvanor >>"$log" 2>&1 || fail "apt-get remove zelvanor"
# Every file of the package goes; directories others share may stay.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' >"$base/package-files.txt"
left="$(inside dpkg-query -W -f '${Status}' zelvanor 2>/dev/null || echo 'no longer known to dpkg')"
stayed="$(while read -r file; do [ -e "$root$file" ] && echo "$file"; done <"$base/package-files.txt")"
[ -z "$stayed" ] && pass "apt-get remove zelvanor: its $(wc -l <"$base/package-files.txt") files gone ($left)" ||
    fail "apt-get remove left $(wc -l <<<"$stayed") files: $(head -n 3 <<<"$stayed" | tr '\n' ' ')"
[ -e "$root/usr/share/games/zelvanor" ] && fail "apt-get remove left /usr/share/games/zelvanor"
kept="$(find "$root/home/player" -type f | sort)"
if [ ! -s "$gamedir/.shipped" ]; then
    fail "no game directory was set up, so none could be kept"
elif [ "$kept" = "$(cat "$base/player-files.txt")" ]; then
    pass "the player's $(wc -l <"$base/player-files.txt") files are kept"
else
    fail "apt-get remove touched the player's files"
fi

took=$(($(date +%s) - started))
if [ "$failures" -eq 0 ]; then
    say "check-package: PASSED, $(basename "$deb") installs, runs and goes on a fresh bookworm ($took s)"
    exit 0
fi
say "check-package: FAILED, $failures failure(s) ($took s; the whole log: $log)"
exit 1
