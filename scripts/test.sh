#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole suite: a normal build (g++), the
# format check and clang-tidy, its Debian package, the core and end-to-end tests under
# ThreadSanitizer, and everything under AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), which also runs every fuzz target over its corpus for a short, fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake --preset default -DQUILLMOR_REQUIRE_GUI=ON
cmake --build --preset default
# The format check and clang-tidy on what the change touches (scripts/lint.sh says why not all).
lint_start=$SECONDS
bash scripts/lint.sh
echo "lint step: $((SECONDS - lint_start)) s"
bash scripts/ctest_strict.sh default
# The Debian package of that build, checked unpacked, never installed.
package_start=$SECONDS
bash tests/package/package_test.sh
echo "package step: $((SECONDS - package_start)) s"

cmake --preset tsan
cmake --build --preset tsan
bash scripts/ctest_strict.sh tsan

cmake --preset asan -DQUILLMOR_REQUIRE_GUI=ON
cmake --build --preset asan
bash scripts/fuzz.sh "${QUILLMOR_FUZZ_SECONDS:-20}"
bash scripts/ctest_strict.sh asan
