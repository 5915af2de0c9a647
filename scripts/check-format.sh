#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format (the version
# install-deps.sh installs) makes of it with the repository's .clang-format.
# Fix with: clang-format -i FILE...
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
format="${CLANG_FORMAT:-clang-format}"

git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -n 16 -P "$(nproc)" "$format" --dry-run --Werror
echo "check-format: every tracked C++ file is formatted"
