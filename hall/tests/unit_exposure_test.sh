#!/usr/bin/env bash
# The hall's systemd unit, as systemd-analyze rates it: an exposure of 2.0 at
# most (of 10), so a change that opens the service again shows here.
# Skipped (77) where systemd-analyze is missing.
# Usage: unit_exposure_test.sh UNIT
set -euo pipefail
unit="$1"
command -v systemd-analyze >/dev/null 2>&1 || { echo "no systemd-analyze" >&2; exit 77; }
out=$(systemd-analyze security --offline=yes "$unit" 2>&1) || { echo "$out" >&2; exit 1; }
level=$(printf '%s\n' "$out" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
[ -n "$level" ] || { echo "$out" >&2; echo "no exposure level in the output" >&2; exit 1; }
echo "exposure $level"
awk -v l="$level" 'BEGIN { exit !(l <= 2.0) }' || { printf '%s\n' "$out" | grep '✗' >&2; exit 1; }
