#!/usr/bin/env bash
# Builds the optimised solver and runs it on the bundled example CNF.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target draxen draxen-check draxen-run
./build/draxen -c -a -f examples/small.cnf || true   # a completed run exits with 1
./build/draxen-run examples/small.cnf || true   # exit status 10: satisfiable
