#!/usr/bin/env bash
# Builds the main job's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it in
# parallel workers for a bounded time or a bounded total of executions, seeded from the test
# fixtures (the reader's drawings among them) and a binary DXF; prints the executions, the
# coverage and the findings.
# Usage: fuzz/run.sh [--workers N] [--seconds S | --runs TOTAL]   (default: 1 worker, 60 seconds)
#        fuzz/run.sh S                                            (1 worker, S seconds)
# With --seconds every worker runs for S seconds; with --runs the total is shared among them.
# Environment: DUNEXA_FUZZ_BUILD (build folder, default build-fuzz in the tree),
#              DUNEXA_FUZZ_CORPUS (working corpus, default fuzz/corpus-run in the tree).
set -euo pipefail

usage() {
  sed -n '5,6s/^# //p' "${BASH_SOURCE[0]}" >&2
  exit 2
}

workers=1
seconds=60
runs=
while [ $# -gt 0 ]; do
  case $1 in
    --workers) workers=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; runs=; shift 2 ;;
    --runs) runs=${2:?}; shift 2 ;;
    [0-9]*) seconds=$1; shift ;;
    *) usage ;;
  esac
done
case $workers in '' | *[!0-9]* | 0) usage ;; esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DUNEXA_FUZZ_BUILD:-$root/build-fuzz}
corpus=${DUNEXA_FUZZ_CORPUS:-$root/fuzz/corpus-run}
findings=$build/findings
logs=$build/logs

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DDUNEXA_FUZZ=ON >/dev/null
cmake --build "$build" --target dunexa_scan_fuzz
fuzzer=$build/dunexa_scan_fuzz

mkdir -p "$corpus" "$findings"
rm -rf "$logs"
mkdir -p "$logs"
touch "$logs/start"  # findings of this run are newer than it
cp -n "$root"/tests/fixtures/*.dxf "$corpus"/ 2>/dev/null || true
# The reader's fixtures: drawings with blocks, paper space, damaged and cut files, text and binary.
cp -n "$root"/tests/fixtures/readers/*.dxf "$corpus"/ 2>/dev/null || true

# A binary seed: the 22-byte sentinel, then each group as a code of two bytes (low byte first)
# and its value: a string ended by a NUL, a real in eight bytes, a 16-bit integer in two.
binary_seed() {
  local one='\x00\x00\x00\x00\x00\x00\xf0\x3f' two='\x00\x00\x00\x00\x00\x00\x00\x40'
  local zero='\x00\x00\x00\x00\x00\x00\x00\x00'
  printf 'AutoCAD Binary DXF\r\n\x1a\x00'
  printf '\x00\x00SECTION\x00\x02\x00ENTITIES\x00'
  printf '\x00\x003DFACE\x00\x08\x00GROUND\x00\x3e\x00\x03\x00'
  printf "\x0a\x00$zero\x14\x00$zero\x1e\x00$one"
  printf "\x0b\x00$two\x15\x00$zero\x1f\x00$one"
  printf "\x0c\x00$two\x16\x00$two\x20\x00$one"
  printf "\x0d\x00$zero\x17\x00$two\x21\x00$one"
  printf '\x00\x00ENDSEC\x00\x00\x00EOF\x00'
}
[ -e "$corpus/binary_face.dxf" ] || binary_seed >"$corpus/binary_face.dxf"

if [ -n "$runs" ]; then
  limit="-runs=$(((runs + workers - 1) / workers))"
else
  limit="-max_total_time=$seconds"
fi

# Every worker writes its own log, fuzz-N.log, in the folder it starts in.
set +e
(cd "$logs" && "$fuzzer" "$corpus" -workers="$workers" -jobs="$workers" \
  -dict="$root/fuzz/scan.dict" "$limit" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -artifact_prefix="$findings/" -print_final_stats=1 >"$logs/run.log" 2>&1)
status=$?
set -e

for log in "$logs"/fuzz-*.log; do
  echo "== $(basename "$log"): $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
  grep -E 'ERROR|finding|SUMMARY|Test unit written' "$log" | head -n 5 || true
done

# The executions of all workers; the coverage of the corpus they left, measured once over all
# of it.
executions=$(cat "$logs"/fuzz-*.log | grep -o 'stat::number_of_executed_units: *[0-9]*' |
  awk '{ total += $2 } END { print total }')
coverage=$("$fuzzer" "$corpus" -runs=0 -max_len=16384 -artifact_prefix="$findings/" 2>&1 | grep -o 'INITED cov: [0-9]*' |
  grep -o '[0-9]*$' | tail -n 1)
echo "workers: $workers"
echo "executions: ${executions:-?}"
echo "coverage (cov): ${coverage:-?}"
echo "corpus: $(find "$corpus" -type f | wc -l) inputs"
found=$(find "$findings" -type f -newer "$logs/start" | wc -l)
echo "findings: $found (in $findings)"
find "$findings" -type f -newer "$logs/start" -print
[ "$found" -eq 0 ] || status=1
exit $status
