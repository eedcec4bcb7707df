#!/usr/bin/env bash
# Checks the #include rules of src/ against the map in docs/architecture.md:
# each folder includes its own headers and those of the folders its rule
# names ("std only": none), every folder has a rule, the rules form no
# circle, and outside platform/ no file includes a system or library header
# (<name.h>, <dir/name>) or a standard header that reaches the system.
# Lists every fault; exits 1 if there is any.  The tree checked is the one
# this script stands in, or the one given as the first argument.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

MAP=docs/architecture.md
BEGIN_MARK='<!-- include rules: begin -->'
END_MARK='<!-- include rules: end -->'
# The standard headers that reach the operating system: signals, jumps out
# of signal handlers, the locale, the clock, threads and files.
SYSTEM_HEADERS=(csignal csetjmp clocale ctime chrono thread filesystem fstream iostream)

faults=0
fault() {
    echo "$1"
    faults=$((faults + 1))
}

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

# The rules: "folder -> a, b, c", a list that may go on over the lines
# after it.
declare -A ALLOWED=()
rule_text=$(sed -n "/^$BEGIN_MARK\$/,/^$END_MARK\$/p" "$MAP" | grep -v -e '^<!--' -e '^```' || true)
if [ -z "$rule_text" ]; then
    echo "check_layers: no include rules between \"$BEGIN_MARK\" and \"$END_MARK\" in $MAP" >&2
    exit 1
fi
current=""
while IFS= read -r line; do
    if [[ $line == *"->"* ]]; then
        current=$(echo "${line%%->*}" | xargs)
        ALLOWED[$current]=""
        line=${line#*->}
    fi
    [ -z "$current" ] && continue
    line=${line//std only/}
    ALLOWED[$current]+=" $(echo "$line" | tr ',' ' ' | xargs)"
done <<<"$rule_text"

allows() {  # allows FROM TO
    local name
    for name in ${ALLOWED[$1]}; do
        [ "$name" = "$2" ] && return 0
    done
    return 1
}

# Every folder of src/ has a rule, and every rule a folder.
declare -A PRESENT=()
while IFS= read -r file; do
    PRESENT[$(folder_of "$file")]=1
done < <(find src -name '*.cpp' -o -name '*.h')
for folder in "${!PRESENT[@]}"; do
    [ -n "${ALLOWED[$folder]+set}" ] || fault "src/$folder: the folder has no rule in $MAP"
done
for folder in "${!ALLOWED[@]}"; do
    [ -n "${PRESENT[$folder]+set}" ] || fault "$MAP: the rule of $folder names no folder of src/"
    for name in ${ALLOWED[$folder]}; do
        [ -n "${ALLOWED[$name]+set}" ] || fault "$MAP: $folder -> $name, a folder without a rule"
    done
done

# No circle: depth-first from every folder, a folder met again while it is
# still open closes one.
declare -A STATE=()
visit() {
    local folder=$1 name
    STATE[$folder]=open
    for name in ${ALLOWED[$folder]}; do
        if [ "${STATE[$name]:-}" = open ]; then
            fault "$MAP: the rules go round in a circle through $folder -> $name"
        elif [ -z "${STATE[$name]:-}" ] && [ -n "${ALLOWED[$name]+set}" ]; then
            visit "$name"
        fi
    done
    STATE[$folder]=done
}
for folder in "${!ALLOWED[@]}"; do
    [ -z "${STATE[$folder]:-}" ] && visit "$folder"
done

system_pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]*\\.h|[^>]*/[^>]*|$(IFS='|'; echo "${SYSTEM_HEADERS[*]}"))>"
while IFS= read -r file; do
    from=$(folder_of "$file")
    while IFS= read -r line; do
        header=${line#*\"}
        header=${header%%\"*}
        to=$(folder_of "$header")
        [ "$to" = "$from" ] && continue
        if [ -z "${ALLOWED[$to]+set}" ]; then
            fault "$file: includes $header of no folder with a rule"
        elif ! allows "$from" "$to"; then
            fault "$file: $from includes $header of $to, which its rule does not name"
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    if [[ $from != platform/* ]]; then
        while IFS= read -r line; do
            fault "$file: only platform/ includes system and library headers: $line"
        done < <(grep -E "$system_pattern" "$file" || true)
    fi
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

if [ "$faults" -gt 0 ]; then
    echo "check_layers: $faults faults against the include rules of $MAP" >&2
    exit 1
fi
echo "check_layers: every include keeps to the rules of $MAP"
