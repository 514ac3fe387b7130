#!/usr/bin/env bash
# Builds the solver and the test suite and runs every test.
#   PRESET      configure preset of CMakePresets.json: release (default),
#               debug or sanitize; its build folder is build/ for release,
#               build-PRESET/ for the others
#   BUILD_DIR   another build folder
#   CMAKE_ARGS  further configure arguments (.ci/run adds -DDRAXEN_WERROR=ON)
#   CTEST_ARGS  further ctest arguments (e.g. -E NAME to leave tests out)
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-deps.sh
preset="${PRESET:-release}"
if [ "$preset" = release ]; then build="${BUILD_DIR:-build}"; else build="${BUILD_DIR:-build-$preset}"; fi
# shellcheck disable=SC2086
cmake --preset "$preset" -B "$build" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
# shellcheck disable=SC2086
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" ${CTEST_ARGS:-}
