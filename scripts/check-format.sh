#!/usr/bin/env bash
# Fails when the project's .clang-format would change any tracked C++ file, and prints the
# files and the command that formats them.
#   scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
# One clang-format for all files; its diagnostics start with the file's name.
mapfile -t unformatted < <(clang-format --dry-run "${sources[@]}" 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if ((${#unformatted[@]})); then
    echo "check-format: ${#unformatted[@]} file(s) differ from .clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "Format them with:" >&2
    echo "  clang-format -i ${unformatted[*]}" >&2
    exit 1
fi
echo "check-format: all ${#sources[@]} C++ files match .clang-format"
