#!/usr/bin/env bash
# Checks every C++ file of the project (the .cpp and .h files git knows of, or
# would add, including the generated tables, which their generators write
# formatted) against .clang-format, and fails naming each file that differs.
# A hand-aligned table between "// clang-format off" and "// clang-format on"
# keeps its layout but must start where its marker does (tools/format-tables.awk).
#   tools/check-format.sh          check; exit 1 if any file is unformatted
#   tools/check-format.sh --fix    format those files in place
# Needs Debian's clang-format 14 (another version formats differently); set
# CLANG_FORMAT to use a binary of that version under another name.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=false
case "${1:-}" in
    --fix) fix=true ;;
    "") ;;
    *) echo "usage: tools/check-format.sh [--fix]" >&2; exit 2 ;;
esac

formatter="${CLANG_FORMAT:-}"
if [ -z "$formatter" ]; then
    for candidate in clang-format-14 clang-format; do
        if command -v "$candidate" > /dev/null; then
            formatter="$candidate"
            break
        fi
    done
fi
if [ -z "$formatter" ] || ! "$formatter" --version 2>/dev/null | grep -q "version 14\."; then
    echo "check-format: needs clang-format 14 (apt-get install clang-format, or set CLANG_FORMAT)" >&2
    exit 2
fi

files=()
while IFS= read -r file; do
    [ -f "$file" ] && files+=("$file")
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u)

if $fix; then
    printf '%s\0' "${files[@]}" | xargs -0 "$formatter" -i --style=file
    moved="$(mktemp)"
    trap 'rm -f "$moved"' EXIT
    for file in "${files[@]}"; do
        status=0
        awk -f tools/format-tables.awk "$file" > "$moved" || status=$?
        case $status in
            0) ;;
            3) cat "$moved" > "$file" ;;
            *) echo "check-format: could not read $file" >&2; exit 2 ;;
        esac
    done
    exit 0
fi

unformatted=()
for file in "${files[@]}"; do
    if ! "$formatter" --style=file --dry-run --Werror "$file" > /dev/null 2>&1 \
        || ! awk -f tools/format-tables.awk "$file" > /dev/null; then
        unformatted+=("$file")
    fi
done

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-format: ${#unformatted[@]} of ${#files[@]} files are not formatted as .clang-format says:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    echo "run tools/check-format.sh --fix, or see the changes with: $formatter --style=file FILE | diff FILE -" >&2
    exit 1
fi

echo "check-format: all ${#files[@]} C++ files are formatted."
