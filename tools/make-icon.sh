#!/usr/bin/env bash
# make-icon.sh MARK ACCENT OUT: writes a 32-bit .ico with the images of every
# size the shell asks for (16, 20, 24, 32 and 48 pixels: the tray and the
# window captions at 100 to 300 % scaling), drawn from one shape. MARK is
# "filled" or "hollow": the accent disc on the dark board is solid when a
# game is attached and a ring when not, so that the two states differ in
# shape as well as in colour. ACCENT is RRGGBB.
set -euo pipefail
mark=$1 accent=$2 out=$3
case "$mark" in filled | hollow) ;; *) echo "make-icon: MARK must be filled or hollow" >&2; exit 1 ;; esac
sizes=(16 20 24 32 48)

bytes=""
le16() { bytes+=$(printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255))); }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
hex=$(printf '%06x' $((0x$accent)))
ar=$((0x${hex:0:2})) ag=$((0x${hex:2:2})) ab=$((0x${hex:4:2}))

# One image: BGRA rows bottom-up, then the AND mask (1 = transparent).
# Distances are taken in half pixels from the centre (pixel centres lie on
# odd numbers), so the shape stays symmetric at even and odd sizes alike.
image() {
  local n=$1 px="" mask="" x y dx dy d2 inside corner r2o r2i rim ring
  local c=$((n / 5))                        # corner radius of the board
  local ro=$((n * 36 / 100)) ri             # outer radius of the mark (pixels)
  local t=$(((n + 4) / 8))                  # ring width
  ri=$((ro - t))
  r2o=$((4 * ro * ro)); r2i=$((4 * ri * ri))
  local rimo=$((4 * (ro + 1) * (ro + 1))) rimi=$((4 * (ri - 1) * (ri - 1)))
  [ "$ri" -le 1 ] && rimi=0
  for ((y = n - 1; y >= 0; y--)); do
    local bits=0 row=""
    for ((x = 0; x < n; x++)); do
      dx=$((2 * x + 1 - n)); dy=$((2 * y + 1 - n))
      # The board: a square with rounded corners.
      local ax=$((dx < 0 ? -dx : dx)) ay=$((dy < 0 ? -dy : dy)) lim=$((n - 2 * c))
      inside=1
      if [ $ax -gt $lim ] && [ $ay -gt $lim ]; then
        local ex=$((ax - lim)) ey=$((ay - lim))
        [ $((ex * ex + ey * ey)) -gt $((4 * c * c)) ] && inside=0
      fi
      if [ $inside = 0 ]; then
        row+='\x00\x00\x00\x00'; bits=$((bits | (1 << (31 - x % 32)))); 
      else
        d2=$((dx * dx + dy * dy))
        # Edge of the board one pixel wide in a lighter tone, so the icon
        # stands out on a dark taskbar too.
        local edge=0
        [ $ax -gt $((n - 2)) ] || [ $ay -gt $((n - 2)) ] && edge=1
        if [ $inside = 1 ] && [ $ax -gt $lim ] && [ $ay -gt $lim ]; then
          local ex=$((ax - lim)) ey=$((ay - lim))
          [ $((ex * ex + ey * ey)) -gt $((4 * (c - 1) * (c - 1))) ] && edge=1
        fi
        if [ $d2 -le $r2o ] && { [ "$mark" = filled ] || [ $d2 -ge $r2i ]; }; then
          row+=$(printf '\\x%02x\\x%02x\\x%02x\\xff' $ab $ag $ar)
        elif [ $d2 -le $rimo ] && { [ "$mark" = filled ] || [ $d2 -ge $rimi ]; }; then
          # A dark outline keeps the mark sharp against its accent.
          row+='\x1a\x1a\x22\xff'
        elif [ $edge = 1 ]; then
          row+='\x5c\x4a\x4a\xff'
        else
          row+='\x33\x26\x26\xff'
        fi
      fi
      if [ $(((x + 1) % 32)) = 0 ] || [ $((x + 1)) = $n ]; then
        mask+=$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(((bits >> 24) & 255)) $(((bits >> 16) & 255)) $(((bits >> 8) & 255)) $((bits & 255)))
        bits=0
      fi
    done
    px+=$row
  done
  imgbytes="$px$mask"
}

count=${#sizes[@]}
le16 0; le16 1; le16 $count
offset=$((6 + 16 * count))
images=""
for n in "${sizes[@]}"; do
  maskrow=$(((n + 31) / 32 * 4))
  size=$((40 + n * n * 4 + maskrow * n))
  bytes+=$(printf '\\x%02x\\x%02x\\x00\\x00' $n $n); le16 1; le16 32; le32 $size; le32 $offset
  offset=$((offset + size))
done
for n in "${sizes[@]}"; do
  le32 40; le32 $n; le32 $((2 * n)); le16 1; le16 32; le32 0; le32 0; le32 0; le32 0; le32 0; le32 0
  image $n
  bytes+=$imgbytes
done
mkdir -p "$(dirname "$out")"
printf '%b' "$bytes" >"$out"
