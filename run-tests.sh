#!/usr/bin/env bash
# Builds the solver and the test suite and runs every test.
# BUILD_DIR and CMAKE_ARGS select another build (the sanitizer build of CI).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-deps.sh
build="${BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
