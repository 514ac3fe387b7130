#!/usr/bin/env bash
# Installs the build and test dependencies that a fresh machine lacks:
# a C++17 compiler, CMake, Ninja, pkg-config, GoogleTest, Python 3 (test
# helpers), and the decompression libraries of the input reader (zlib, libbz2,
# liblzma, libzstd) with the command-line tools the tests compress with, and
# for tools/draxen-campaign GNU parallel, GNU time, Debian's matplotlib (seen by
# /usr/bin/python3) and Slurm with munge (its Slurm engine, run in the tests
# on the one-node cluster of tools/slurm-local), and for the Python module
# (python/) Debian's pybind11, the Python headers and pytest.
#   tools/setup-deps.sh [fuzz] [bench]
# fuzz adds clang (libFuzzer), bench adds Google Benchmark and cadical's
# library (libcadical-dev, the peer of bench/ipasir).
set -euo pipefail
missing=()
command -v g++ >/dev/null 2>&1 || missing+=(g++)
command -v cmake >/dev/null 2>&1 || missing+=(cmake)
command -v ninja >/dev/null 2>&1 || missing+=(ninja-build)
command -v python3 >/dev/null 2>&1 || missing+=(python3)
command -v pkg-config >/dev/null 2>&1 || missing+=(pkg-config)
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)
[ -f /usr/include/bzlib.h ] || missing+=(libbz2-dev)
[ -f /usr/include/lzma.h ] || missing+=(liblzma-dev)
[ -f /usr/include/zstd.h ] || missing+=(libzstd-dev)
command -v gzip >/dev/null 2>&1 || missing+=(gzip)
command -v bzip2 >/dev/null 2>&1 || missing+=(bzip2)
command -v xz >/dev/null 2>&1 || missing+=(xz-utils)
command -v zstd >/dev/null 2>&1 || missing+=(zstd)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || missing+=(libgmock-dev)
command -v parallel >/dev/null 2>&1 || missing+=(parallel)
[ -x /usr/bin/time ] || missing+=(time)
/usr/bin/python3 -c 'import matplotlib' >/dev/null 2>&1 || missing+=(python3-matplotlib)
{ command -v sbatch && command -v slurmctld && command -v slurmd; } >/dev/null 2>&1 || missing+=(slurm-wlm)
command -v munged >/dev/null 2>&1 || command -v /usr/sbin/munged >/dev/null 2>&1 || missing+=(munge)
[ -f /usr/lib/cmake/pybind11/pybind11Config.cmake ] || [ -f /usr/share/cmake/pybind11/pybind11Config.cmake ] ||
  missing+=(pybind11-dev)
/usr/bin/python3 -c 'import pybind11' >/dev/null 2>&1 || missing+=(python3-pybind11)
ls /usr/include/python3*/Python.h >/dev/null 2>&1 || missing+=(python3-dev)
/usr/bin/python3 -c 'import pytest' >/dev/null 2>&1 || missing+=(python3-pytest)
for extra in "$@"; do
  case "$extra" in
    fuzz) command -v clang++ >/dev/null 2>&1 || missing+=(clang) ;;
    bench)
      [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
      [ -f /usr/lib/x86_64-linux-gnu/libcadical.a ] || missing+=(libcadical-dev)
      ;;
    *) echo "setup-deps.sh: unknown extra '$extra' (fuzz, bench)" >&2; exit 2 ;;
  esac
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
