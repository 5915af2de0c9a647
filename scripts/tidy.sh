#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every C++ file of
# the tree that a build compiles, one process per file in parallel, and
# fails on any finding.
#   scripts/tidy.sh [BUILD]   BUILD holds compile_commands.json and the
#                             generated sources (default: build/test, built)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-${VELSTRAND_BUILD_ROOT:-$root/build}/test}" && pwd)"
tidy="${CLANG_TIDY:-clang-tidy-16}"
database="$build/compile_commands.json"

if [[ ! -f "$database" ]]; then
    echo "tidy: $database is missing: configure and build $build first" >&2
    exit 1
fi

# The tree's own sources, once each (a file compiled into two targets is
# checked once); generated sources in the build folder are not ours to fix.
mapfile -t files < <(python3 - "$database" "$root" "$build" <<'PY'
import json, os, sys
database, root, build = sys.argv[1:]
seen = set()
for entry in json.load(open(database)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(root + os.sep) and not path.startswith(build + os.sep):
        seen.add(path)
print("\n".join(sorted(seen)))
PY
)

# Each file's findings are printed together, and only when there are any.
check_one='output="$("$0" -p "$1" --quiet "$2" 2>&1)" || { printf "%s\n" "$output"; exit 1; }'
if printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "$(nproc)" bash -c "$check_one" "$tidy" "$build"; then
    echo "tidy: no findings in ${#files[@]} files ($SECONDS s)"
else
    echo "tidy: findings above (checks and reasons in .clang-tidy)" >&2
    exit 1
fi
