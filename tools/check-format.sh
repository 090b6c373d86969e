#!/usr/bin/env bash
# Fails, naming the files, when clang-format would change any C++ source of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t sources < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) \
                                -type f -print | sort)
fi
unformatted=()
for source in "${sources[@]}"; do
    clang-format-14 --dry-run --Werror "$source" >/dev/null 2>&1 || unformatted+=("$source")
done
if ((${#unformatted[@]})); then
    echo "clang-format-14 would change ${#unformatted[@]} file(s); run clang-format-14 -i on:"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "clang-format-14 leaves all ${#sources[@]} sources unchanged"
