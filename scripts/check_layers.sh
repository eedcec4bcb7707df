#!/usr/bin/env bash
# Checks which way the #include arrows between the folders of src/ point
# (docs/architecture.md draws the same rows): a folder includes only folders
# on rows beneath its own, or to its right on its own row; and only
# platform/ includes a header of the operating system or of a library (a
# <name.h> header).  Lists every include that breaks a rule; exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."

# Row and place of every folder; a new folder needs its place here.
declare -A RANK=(
    [main]=10
    [shell]=20
    [output]=30 [files]=31 [editor]=32 [help]=33 [params_screen]=34 [spice]=35
    [ui]=40 [analysis]=41 [params]=42 [circuit]=43
    [platform/host]=50 [platform/console]=51 [platform/graphics]=52
)

# The folder a path (src/... or the name inside an #include) belongs to.
folder_of() {
    local path=${1#src/}
    case "$path" in
        main.cpp) echo main ;;
        platform/*/*) local rest=${path#platform/}; echo "platform/${rest%%/*}" ;;
        */*) echo "${path%%/*}" ;;
        *) echo "?" ;;
    esac
}

faults=0
while IFS= read -r file; do
    from=$(folder_of "$file")
    from_rank=${RANK[$from]:-}
    if [ -z "$from_rank" ]; then
        echo "$file: folder $from has no place in scripts/check_layers.sh"
        faults=$((faults + 1))
        continue
    fi
    while IFS= read -r line; do
        header=${line#*\"}
        header=${header%%\"*}
        to=$(folder_of "$header")
        [ "$to" = "$from" ] && continue
        to_rank=${RANK[$to]:-}
        if [ -z "$to_rank" ]; then
            echo "$file: includes $header of an unknown folder"
            faults=$((faults + 1))
        elif [ $((to_rank / 10)) -le $((from_rank / 10)) ] && [ "$to_rank" -le "$from_rank" ] ||
             [ $((to_rank / 10)) -lt $((from_rank / 10)) ]; then
            echo "$file: $from includes $header of $to, which stands above it or left of it"
            faults=$((faults + 1))
        fi
    done < <(grep -E '^#include "' "$file" || true)
    if [[ $from != platform/* ]]; then
        while IFS= read -r line; do
            echo "$file: only platform/ includes system and library headers: $line"
            faults=$((faults + 1))
        done < <(grep -E '^#include <[^>]*\.h>' "$file" || true)
    fi
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

if [ "$faults" -gt 0 ]; then
    echo "check_layers: $faults includes point the wrong way" >&2
    exit 1
fi
echo "check_layers: every include points down"
