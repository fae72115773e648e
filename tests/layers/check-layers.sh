#!/usr/bin/env bash
# The layers depend one way: gui and app may use core, core uses neither and
# no Qt. Prints every include that breaks the rule and fails if there is one.
set -euo pipefail
src="$1/src"
status=0
while IFS= read -r hit; do
    echo "core reaches above its layer: $hit"
    status=1
done < <(grep -rnE '#\s*include\s*[<"](Q[A-Za-z]*|qt|gui/|app/)' "$src/core" || true)
while IFS= read -r hit; do
    echo "Qt used outside src/gui and src/app: $hit"
    status=1
done < <(grep -rnE '#\s*include\s*<Q[A-Za-z]*' "$src" --include='*.h' --include='*.cpp' |
    grep -vE "^$src/(gui|app)/" || true)
while IFS= read -r hit; do
    echo "gui reaches the entry point: $hit"
    status=1
done < <(grep -rnE '#\s*include\s*"app/' "$src/gui" || true)
exit $status
