#!/usr/bin/env bash
# Fails when a C++ file of the tree is not formatted as .clang-format says, naming each one.
# `git clang-format` (or clang-format -i on the file) mends it.
set -euo pipefail
cd "$(dirname "$0")/.."

bad=()
while IFS= read -r -d '' f; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
        bad+=("$f")
    fi
done < <(git ls-files -z '*.cpp' '*.h')
if ((${#bad[@]})); then
    echo "Not formatted with .clang-format (run clang-format -i on them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
