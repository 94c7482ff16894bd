#!/usr/bin/env bash
# check-layers.sh [SOURCE_DIR]: fails when a product file includes a header of
# a layer it must not use. The layers, lowest first, and what each may use:
#   base     app/base/     base
#   store    store/        base, store
#   game     game/         base, store, game
#   windows  ui/, res/     base, store, windows
#   shell    app/          everything
# Test and benchmark code (tests/, bench/ folders) may include anything; the
# program never includes test code.
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$src"

layer_of() {
    case "$1" in
    app/base/*) echo base ;;
    app/*) echo shell ;;
    store/*) echo store ;;
    game/*) echo game ;;
    ui/* | res/*) echo windows ;;
    *) echo outside ;;
    esac
}

allowed() {
    case "$1" in
    base) echo "base" ;;
    store) echo "base store" ;;
    game) echo "base store game" ;;
    windows) echo "base store windows" ;;
    shell) echo "base store game windows shell" ;;
    esac
}

folders=$(for f in app game store ui res; do if [ -d "$f" ]; then echo "$f"; fi; done)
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
