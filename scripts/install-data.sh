#!/usr/bin/env bash
# Installs the game's shipped data (pictures, levels) from SRC into the game
# directory DEST, where the score file and the levels made with the editor live.
# DEST/.shipped lists what was shipped (checksum and path). A file is written
# only when it is absent or still exactly what was shipped before; a file the
# player made or changed is kept and reported as a conflict on stderr.
# Usage: scripts/install-data.sh SRC DEST
set -euo pipefail

if [ $# -ne 2 ] || [ ! -d "$1" ]; then
    echo "usage: $0 SRC DEST (SRC: the generated data directory)" >&2
    exit 2
fi
src="$(cd "$1" && pwd)"
dest="$2"
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"
manifest="$dest/.shipped"

declare -A before=()
if [ -f "$manifest" ]; then
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        before["${line#*  }"]="${line%%  *}"
    done <"$manifest"
fi

sum() { sha256sum "$1" | cut -d' ' -f1; }

declare -A after=()
while IFS= read -r -d '' path; do
    path="${path#./}"
    new="$(sum "$src/$path")"
    target="$dest/$path"
    if [ -e "$target" ]; then
        current="$(sum "$target")"
        if [ "$current" = "$new" ]; then
            after["$path"]="$new"
            continue
        fi
        if [ "${before[$path]:-}" != "$current" ]; then
            echo "zelvanor: kept $target: the player made or changed it (the shipped version is not installed)" >&2
            [ -n "${before[$path]:-}" ] && after["$path"]="${before[$path]}"
            continue
        fi
    fi
    mkdir -p "$(dirname "$target")"
    # Copied beside the target and renamed, so an interrupted copy never
    # leaves half a file where the game looks.
    cp "$src/$path" "$target.installing"
    mv -f "$target.installing" "$target"
    after["$path"]="$new"
done < <(cd "$src" && find . -type f ! -name '.*' -print0 | sort -z)

# Shipped files that the data no longer holds go, unless the player changed them.
for path in "${!before[@]}"; do
    [ -n "${after[$path]+x}" ] && continue
    [ -e "$src/$path" ] && continue
    target="$dest/$path"
    if [ -f "$target" ] && [ "$(sum "$target")" = "${before[$path]}" ]; then
        rm -f "$target"
    fi
done

tmp="$manifest.new"
: >"$tmp"
for path in "${!after[@]}"; do
    printf '%s  %s\n' "${after[$path]}" "$path" >>"$tmp"
done
sort -k2 "$tmp" -o "$tmp"
mv -f "$tmp" "$manifest"
