#!/usr/bin/env bash
# make-icon.sh MAP ACCENT OUT: writes a 16 x 16, 32-bit .ico from a text pixel
# map (see res/icons/tray_icon.txt); ACCENT is the accent colour as RRGGBB.
set -euo pipefail
map=$1 accent=$2 out=$3

rows=()
while IFS= read -r line; do
  [[ $line == \#* || -z $line ]] && continue
  rows+=("$line")
done <"$map"
if [ "${#rows[@]}" != 16 ]; then
  echo "make-icon: $map must hold 16 rows" >&2
  exit 1
fi

bytes=""
le16() { bytes+=$(printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255))); }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
bgra() { bytes+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((0x$1 & 255)) $(((0x$1 >> 8) & 255)) $(((0x$1 >> 16) & 255)) $2); }
darker() { printf '%02x%02x%02x' $(((0x$1 >> 16) * 3 / 5)) $((((0x$1 >> 8) & 255) * 3 / 5)) $(((0x$1 & 255) * 3 / 5)); }
shadow=$(darker "$accent")

# Directory: one 16 x 16 image of 32 bits, right after the 22 header bytes.
le16 0; le16 1; le16 1
bytes+='\x10\x10\x00\x00'; le16 1; le16 32; le32 $((40 + 16 * 16 * 4 + 16 * 4)); le32 22
# Bitmap header: the height counts the colour rows and the mask rows.
le32 40; le32 16; le32 32; le16 1; le16 32; le32 0; le32 0; le32 0; le32 0; le32 0; le32 0
# Colour rows bottom-up, then the transparency mask (1 = transparent), rows padded to 32 bits.
for ((y = 15; y >= 0; y--)); do
  row=${rows[$y]}
  for ((x = 0; x < 16; x++)); do
    case ${row:$x:1} in
      '#') bgra 262633 255 ;;
      '+') bgra 4a4a5c 255 ;;
      'A') bgra "$accent" 255 ;;
      'a') bgra "$shadow" 255 ;;
      *) bgra 000000 0 ;;
    esac
  done
done
for ((y = 15; y >= 0; y--)); do
  row=${rows[$y]} bits=0
  for ((x = 0; x < 16; x++)); do
    [ "${row:$x:1}" = . ] && bits=$((bits | (1 << (15 - x))))
  done
  bytes+=$(printf '\\x%02x\\x%02x\\x00\\x00' $((bits >> 8)) $((bits & 255)))
done
mkdir -p "$(dirname "$out")"
printf '%b' "$bytes" >"$out"
