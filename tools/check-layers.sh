#!/usr/bin/env bash
# check-layers.sh [SOURCE_DIR]: fails when a product file includes a header of
# a layer it must not use. The layers, their folders and what each may use are
# the table in layers.txt at the top of this tree, the one the build reads.
# Test and benchmark code (tests/, bench/ folders) may include anything; the
# program never includes test code.
set -euo pipefail
table=$(cd "$(dirname "$0")/.." && pwd)/layers.txt
src=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$src"

declare -A layer_of_folder allowed_of
product_folders=()
while IFS='|' read -r layer folders uses; do
    layer=$(echo $layer)
    for folder in $folders; do
        layer_of_folder[$folder]=$layer
        product_folders+=("$folder")
    done
    allowed_of[$layer]=$(echo $uses)
done < <(grep -E '^[a-z]' "$table")

layer_of() {
    local top=${1%%/*}
    echo "${layer_of_folder[$top]:-outside}"
}

allowed() {
    echo "${allowed_of[$1]}"
}

folders=$(for f in "${product_folders[@]}"; do if [ -d "$f" ]; then echo "$f"; fi; done)
if [ -z "$folders" ]; then
    echo "no product folders under $src"
    exit 1
fi

status=0
checked=0
while IFS= read -r file; do
    from=$(layer_of "$file")
    [ "$from" = outside ] && continue
    checked=$((checked + 1))
    while IFS= read -r line; do
        number=${line%%:*}
        target=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${line#*:}")
        case "$target" in
        tests/* | */tests/* | */bench/*)
            echo "$file:$number: the $from layer includes test code \"$target\""
            status=1
            continue
            ;;
        esac
        # What several windows share sits below every window: ui/common
        # includes no header of one window's folder, so no cycle forms
        # inside the windows layer.
        case "$file:$target" in
        ui/common/*:ui/common/*) ;;
        ui/common/*:ui/*)
            echo "$file:$number: ui/common, which the windows share, includes \"$target\" of one window"
            status=1
            continue
            ;;
        esac
        to=$(layer_of "$target")
        [ "$to" = outside ] && continue
        if ! grep -qw "$to" <<<"$(allowed "$from")"; then
            echo "$file:$number: the $from layer includes \"$target\" of the $to layer"
            status=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find $folders -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) \
             -not -path '*/tests/*' -not -path '*/bench/*' | sort)

if [ "$checked" -eq 0 ]; then
    echo "no product files found under $src"
    exit 1
fi
[ "$status" -eq 0 ] && echo "layers: $checked files, no upward or sibling include"
exit $status
