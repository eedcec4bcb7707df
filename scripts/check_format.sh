#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says;
# changes nothing.  Lists the files that differ and exits 1 when any does.
# To format a file: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h')
failed=()
for file in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        failed+=("$file")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Not formatted as .clang-format says (${#failed[@]} of ${#files[@]} files):" >&2
    printf '  %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
