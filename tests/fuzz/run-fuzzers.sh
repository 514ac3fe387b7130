#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (preset fuzz, folder build-fuzz/) and
# runs each for SECONDS (default 30) on a copy of its seed corpus under
# tests/fuzz/corpus, so the corpus in the checkout stays as it is.  Exits
# non-zero on the first finding; the failing input is saved under
# build-fuzz/artifacts/ and the fuzzer's log under build-fuzz/logs/.
#   tests/fuzz/run-fuzzers.sh [SECONDS] [TARGET...]
# CMAKE_ARGS adds configure arguments (.ci/run: -DDRAXEN_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-30}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(cnf pb pi options run check opb wcnf cp simplify)
bash tools/setup-deps.sh fuzz
# shellcheck disable=SC2086
cmake --preset fuzz ${CMAKE_ARGS:-} >/dev/null
cmake --build --preset fuzz
artifacts=build-fuzz/artifacts
logs=build-fuzz/logs
mkdir -p "$artifacts" "$logs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  cp tests/fuzz/corpus/"$t"/* "$work/$t/" 2>/dev/null || true
  echo "== fuzz_$t for ${seconds}s"
  log="$logs/fuzz_$t.log"
  status=0
  ./build-fuzz/fuzz_"$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
    -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$artifacts/fuzz_$t-" \
    "$work/$t" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|Done|==[0-9]+==ERROR|SUMMARY)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$log"
    echo "fuzz_$t found a failing input (status $status): $artifacts/, log $log"
    exit 1
  fi
done
