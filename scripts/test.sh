#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite twice: a normal build (g++)
# and a build under AddressSanitizer and UndefinedBehaviorSanitizer (clang), which also runs
# every fuzz target over its corpus for a short, fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake --preset default
cmake --build --preset default
ctest --preset default

cmake --preset asan
cmake --build --preset asan
bash scripts/fuzz.sh "${QUILLMOR_FUZZ_SECONDS:-20}"
ctest --preset asan
