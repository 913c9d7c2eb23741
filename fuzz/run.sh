#!/usr/bin/env bash
# Builds the scanner's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) and runs it
# for a bounded time, seeded from the test fixtures; prints the executions and the findings.
# Usage: fuzz/run.sh [seconds]   (default 60)
# Environment: DUNEXA_FUZZ_BUILD (build folder, default build-fuzz in the tree),
#              DUNEXA_FUZZ_CORPUS (working corpus, default fuzz/corpus-run in the tree).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
build=${DUNEXA_FUZZ_BUILD:-$root/build-fuzz}
corpus=${DUNEXA_FUZZ_CORPUS:-$root/fuzz/corpus-run}
findings=$build/findings

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DDUNEXA_FUZZ=ON >/dev/null
cmake --build "$build" --target dunexa_scan_fuzz

mkdir -p "$corpus" "$findings"
cp -n "$root"/tests/fixtures/*.dxf "$corpus"/ 2>/dev/null || true

log=$build/fuzz.log
set +e
"$build/dunexa_scan_fuzz" "$corpus" \
  -dict="$root/fuzz/scan.dict" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1
status=$?
set -e

tail -n 20 "$log"
echo "executions: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
echo "corpus: $(find "$corpus" -type f | wc -l) inputs"
found=$(find "$findings" -type f | wc -l)
echo "findings: $found"
find "$findings" -type f -print
exit $status
