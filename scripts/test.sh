#!/usr/bin/env bash
# Installs what is missing, checks the code's habits, builds, and runs every
# test:
#   1. clang-format over the tracked C++ files (scripts/check-format.sh);
#   2. a build against the stand-in game site (warnings are errors), then
#      clang-tidy over its sources (scripts/tidy.sh), then all tests: unit
#      and end-to-end (the real client under Xvfb);
#   3. a build with AddressSanitizer and UndefinedBehaviorSanitizer, unit tests.
# Any finding of clang-format or clang-tidy fails the run.
# Build folders: build/test and build/sanitize (VELSTRAND_BUILD_ROOT moves them).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="${VELSTRAND_BUILD_ROOT:-$root/build}"
port="${VELSTRAND_STANDIN_PORT:-47443}"
jobs="$(nproc)"

"$root/scripts/install-deps.sh"

step() { printf '\n=== %s\n' "$*"; }

step "clang-format"
"$root/scripts/check-format.sh"

step "build against the stand-in game site"
cmake -S "$root" -B "$build_root/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELSTRAND_STANDIN_SITE=ON -DVELSTRAND_STANDIN_PORT="$port" -DVELSTRAND_SANITIZE=OFF
cmake --build "$build_root/test" -j"$jobs"

step "clang-tidy"
"$root/scripts/tidy.sh" "$build_root/test"

step "all tests"
ctest --test-dir "$build_root/test" --output-on-failure -j"$jobs"

step "build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$build_root/sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELSTRAND_SANITIZE=ON -DVELSTRAND_STANDIN_SITE=OFF
cmake --build "$build_root/sanitize" -j"$jobs"

step "unit tests under the sanitizers"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    ctest --test-dir "$build_root/sanitize" -L unit --output-on-failure -j"$jobs"

step "all tests passed"
