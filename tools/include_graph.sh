#!/usr/bin/env bash
# The include graph of src/ by folder: every "folder -> folder" edge once, with the files that
# make it. With --check it also fails (exit 1) on an include that goes against the flow of data:
# a folder includes only those below it (from the bottom: platform, dxf, geometry, tallies,
# console, driver), and neither geometry/, tallies/ nor dxf/ includes the terminal side of
# platform/ (screen, terminal, keyboard and the other devices).
# Usage: tools/include_graph.sh [--check] [SRC]   (SRC defaults to the src/ beside this script)
set -euo pipefail

check=false
if [ "${1:-}" = "--check" ]; then
  check=true
  shift
fi
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}
cd "$src"

edges=$(grep -rHoE '^#include "[a-z_]+/[a-z_0-9]+\.h"' --include='*.h' --include='*.cpp' ./*/ |
  sed -E 's|^\./([a-z_]+)/([^:]*):#include "([a-z_]+)/([^"]*)"|\1 \3 \1/\2 \3/\4|' |
  awk '$1 != $2' | sort -u)

echo "$edges" | awk '{print $1 " -> " $2}' | sort | uniq -c | awk '{print $2, $3, $4, "(" $1 " includes)"}'

$check || exit 0

# The terminal side of the platform: what puts the screen on a tty and reads keys.
terminal_side='^platform/(screen|terminal[a-z_]*|devices|memory_devices|key_decoder)\.h$'
# The folders from the bottom up: data flows from bytes to faces, measures, sums and the report.
level() {
  case "$1" in
    platform) echo 0 ;; dxf) echo 1 ;; geometry) echo 2 ;; tallies) echo 3 ;;
    console) echo 4 ;; driver) echo 5 ;; *) echo 9 ;;
  esac
}
bad=$(echo "$edges" | while read -r from to file header; do
  [ -n "$from" ] || continue
  if [ "$(level "$to")" -gt "$(level "$from")" ]; then echo "$file includes $header"; fi
  case "$from" in
    geometry|tallies|dxf)
      if [[ "$header" =~ $terminal_side ]]; then echo "$file includes $header"; fi
      ;;
  esac
done)
if [ -n "$bad" ]; then
  echo "includes against the flow of data:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "no include goes against the flow of data"
