#!/usr/bin/env bash
# Keeps the folders of platform/shellapi/ in their order: a file includes headers of the API's
# front (the folder itself), of its own folder and of the folders before it, never of one after
# it. Prints every include that points up and fails on any.
set -euo pipefail
cd "$(dirname "$0")/../platform/shellapi"

order=(filesystem formats trash namespace commands)

rank_of() {
    local index
    for index in "${!order[@]}"; do
        [[ "${order[$index]}" == "$1" ]] && { echo $((index + 1)); return; }
    done
    echo -1
}

failed=0
while IFS= read -r file; do
    folder=$(dirname "$file")
    if [[ "$folder" == . ]]; then
        rank=0
    else
        rank=$(rank_of "$folder")
        if ((rank < 0)); then
            echo "platform/shellapi/$file: folder '$folder' is not in the order of" \
                "scripts/check-shellapi-layers.sh"
            failed=1
            continue
        fi
    fi
    while IFS=: read -r line text; do
        target=${text#*\"platform/shellapi/}
        target=${target%%\"*}
        [[ "$target" == */* ]] || continue
        target_rank=$(rank_of "${target%%/*}")
        if ((target_rank < 0 || target_rank > rank)); then
            echo "platform/shellapi/$file:$line: $text"
            failed=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/shellapi/' "$file" || true)
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

if ((failed)); then
    echo "An include above points to a later folder of platform/shellapi/ (order: ${order[*]})." >&2
    echo "Move the piece it needs down to the folder that owns it (docs/ARCHITECTURE.md)." >&2
    exit 1
fi
