#!/usr/bin/env bash
# Checks that every C and C++ source under version control is formatted by the
# root .clang-format; names each file that is not, and exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r f; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
if ((${#bad[@]})); then
  echo "format: not formatted by .clang-format (run clang-format -i on them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: all sources formatted"
