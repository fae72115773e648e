#!/usr/bin/env bash
# The layers depend one way: gui and app may use core, core uses neither and
# no Qt; inside each layer no two folders include each other. Prints every
# include that breaks the rule and fails if there is one.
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
# Two folders of one layer that include each other, each pair once.
for layer in core gui; do
    while IFS= read -r pair; do
        echo "$layer/ folders include each other: $pair"
        status=1
    done < <(grep -rHoE '#\s*include\s*"'"$layer"'/[a-z_]+' "$src/$layer" --include='*.h' --include='*.cpp' |
        sed -E "s|^$src/$layer/([a-z_]+)/[^:]*:.*\"$layer/([a-z_]+)$|\1 \2|" |
        awk 'NF == 2 && $1 != $2 { seen[$1 " " $2] = 1 }
             END { for (k in seen) { split(k, p, " "); if ((p[2] " " p[1]) in seen && p[1] < p[2]) print p[1] " and " p[2] } }')
done
exit $status
