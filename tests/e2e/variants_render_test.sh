#!/usr/bin/env bash
# Jobs of variants (two and three terrains, square and isometric) through Tiled's command-line
# renderer: sample.tmx shows the preview's sample map, variants and all (the isometric map pixel
# for pixel, the square one inside the one-pixel border its cells overlap on in the preview), and
# tileset.tsx, read back by an XML parser, holds every written variant of a key as a tile of that
# key's wang id: V of them, less where --cells wrote a variant once. No display needed.
source "$(dirname "$0")/lib.sh"

start_tiled_renderer
BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
examples=$(copy_examples)
cd "$examples"

# Isometric tiles of other colours, for lists of files and a third terrain whose pixels are
# nobody else's.
convert isometric/grass.bmp -modulate 100,50,150 BMP3:isometric/moss.bmp
convert isometric/grass.bmp -modulate 80,100,100 BMP3:isometric/grass-2.bmp
convert isometric/sand.bmp -modulate 80,100,100 BMP3:isometric/sand-2.bmp

# Tile lists with weights, borders of several seeds, a drawn mask list naming one file twice
# (its variants come out the same), and a set of variants larger than every list.
cat >square-2.quilt.toml <<'EOF'
shape = "square"
output = "square-2"
variant_seed = 11
[[terrain]]
name = "grass"
tile = ["terrains/grass.bmp", "terrains/rock.bmp"]
weights = [3, 1]
[[terrain]]
name = "sand"
tile = "terrains/sand.bmp"
masks = { generate = "wavy", seed = 3, variants = 3 }
EOF
cat >isometric-2.quilt.toml <<'EOF'
shape = "isometric"
row_shift = 1
output = "isometric-2"
[[terrain]]
name = "grass"
tile = ["isometric/grass.bmp", "isometric/grass-2.bmp"]
weights = [2, 1]
[[terrain]]
name = "sand"
tile = "isometric/sand.bmp"
masks.west = ["isometric/mask-west.bmp", "isometric/mask-west.bmp"]
masks.south_west = "isometric/mask-southwest.bmp"
masks.north_west = "isometric/mask-northwest.bmp"
EOF
cat >square-3.quilt.toml <<'EOF'
shape = "square"
output = "square-3"
variants = 4
[[terrain]]
name = "water"
tile = ["terrains/water.bmp", "terrains/rock.bmp"]
[[terrain]]
name = "sand"
tile = "terrains/sand.bmp"
masks = { generate = "wavy", seed = 3, variants = 2 }
[[terrain]]
name = "grass"
tile = "terrains/grass.bmp"
masks = { generate = "ragged", seed = 5, variants = 3 }
EOF
cat >isometric-3.quilt.toml <<'EOF'
shape = "isometric"
row_shift = 1
output = "isometric-3"
variant_seed = 4
[[terrain]]
name = "grass"
tile = "isometric/grass.bmp"
[[terrain]]
name = "sand"
tile = ["isometric/sand.bmp", "isometric/sand-2.bmp"]
weights = [5, 1]
masks = { generate = "wavy", seed = 3, variants = 3 }
[[terrain]]
name = "moss"
tile = "isometric/moss.bmp"
masks = { generate = "ragged", seed = 7, variants = 2 }
EOF

# tsx_wang_tiles TSX TERRAINS: from tileset.tsx read back by an XML parser, one line per wang id
# "KEY VARIANT..." (KEY the corners TL TR BR BL as --cells names them, each variant the block of
# N^4 tiles its tile lies in); fails when a tile's wang id is not that of its variant 0 tile, or
# a colour lacks probability="1".
tsx_wang_tiles() {
  python3 - "$1" "$2" <<'EOF'
import sys
import xml.etree.ElementTree as ET
wangset = ET.parse(sys.argv[1]).getroot().find("wangsets/wangset")
n = int(sys.argv[2])
colours = wangset.findall("wangcolor")
assert len(colours) == n, f"{len(colours)} wang colours"
assert all(c.get("probability") == "1" for c in colours), "a colour without probability 1"
ids = {int(t.get("tileid")): t.get("wangid") for t in wangset.findall("wangtile")}
keys = {}
for tile, wangid in sorted(ids.items()):
    first = tile % n ** 4
    assert ids.get(first) == wangid, f"tile {tile} has wang id {wangid}, its variant 0 tile {first} {ids.get(first)}"
    slots = [int(s) for s in wangid.split(",")]
    key = "".join(str(slots[s] - 1) for s in (7, 1, 3, 5))
    keys.setdefault(key, []).append(str(tile // n ** 4))
for key in sorted(keys):
    print(key, " ".join(keys[key]))
EOF
}

# cell_variants FOLDER: the same lines from the cells' files --cells wrote.
cell_variants() {
  local file key variant
  declare -A seen=()
  for file in "$1"/cell-*-*.bmp; do
    file=${file##*/cell-} file=${file%.bmp}
    key=${file%-*} variant=${file##*-}
    seen[$key]+=" $variant"
  done
  for key in "${!seen[@]}"; do
    echo "$key $(tr ' ' '\n' <<<"${seen[$key]}" | sed '/^$/d' | sort -n | tr '\n' ' ' | sed 's/ $//')"
  done | sort
}

for job in square-2 isometric-2 square-3 isometric-3; do
  jobfile=$job.quilt.toml
  n=${job##*-}
  folder=$("$BATCH" --tiled --cells "$jobfile") || fail "batch run failed on $jobfile"
  # The atlas holds V blocks of N^4 cells.
  V=$(( $(attribute "$folder/tileset.tsx" tilecount) / n ** 4 ))

  # The tiles of each wang id are the written variants of its key, V at most and V somewhere.
  tsx_wang_tiles "$folder/tileset.tsx" "$n" >"$WORK/tsx.txt" || fail "$jobfile: tileset.tsx read back wrong"
  cell_variants "$folder" >"$WORK/cells.txt"
  diff "$WORK/cells.txt" "$WORK/tsx.txt" >&2 || fail "$jobfile: the wang tiles of tileset.tsx are not the variants --cells wrote"
  [ "$(wc -l <"$WORK/tsx.txt")" = $((n ** 4)) ] || fail "$jobfile: tileset.tsx lacks wang ids"
  most=$(awk '{ if (NF - 1 > most) most = NF - 1 } END { print most }' "$WORK/tsx.txt")
  [ "$most" = "$V" ] || fail "$jobfile: at most $most tiles for a wang id, not $V"
  # A variant written once has no twin: no two files of one key hold the same pixels.
  while read -r key _; do
    [ "$(md5sum "$folder/cell-$key"-*.bmp | cut -d' ' -f1 | sort | uniq -d)" = "" ] || fail "$jobfile: two variants of $key have the same pixels"
  done <"$WORK/tsx.txt"

  # The sample map takes variants past the first, and Tiled draws them where the preview does.
  gids=$(sed -n '/<data/,/<\/data>/p' "$folder/sample.tmx" | grep -v data | tr ',' '\n' | sed '/^$/d')
  later=$(awk -v cells=$((n ** 4)) '$1 > cells' <<<"$gids" | wc -l)
  [ "$later" -gt 0 ] || fail "$jobfile: the sample map uses no variant but the first"
  read -r left top < <("$QF_TOOLS/render_frame" --canvas "$jobfile" "$WORK/canvas.bmp") || fail "render_frame failed on $jobfile"
  read -r mx my W H < <("$QF_TOOLS/sample_map_place" "$jobfile") || fail "sample_map_place failed on $jobfile"
  render_map "$folder/sample.tmx" "$WORK/tiled.png" "$W" "$H" "$jobfile"
  x=$((mx - left)) y=$((my - top))
  if [ "${job%-*}" = square ]; then
    diff=$(square_cells_differ "$WORK/canvas.bmp" "$x" "$y" "$W" "$H" "$WORK/tiled.png")
    [ "$diff" = 0 ] || fail "$jobfile: Tiled's render differs from the preview's sample map inside its cells in $diff pixels"
  else
    # Tiled's cell (0, 0) has its top-left at (15 W / 2, 0) of the 16 W x 16 H picture.
    convert "$WORK/canvas.bmp" -crop "$((16 * W))x$((16 * H))+$((x - 15 * (W / 2)))+$y" +repage "$WORK/preview.png"
    convert "$WORK/tiled.png" -background '#444444' -flatten "$WORK/tiled-flat.png"
    [ "$(identify -format %wx%h "$WORK/preview.png")" = "$((16 * W))x$((16 * H))" ] || fail "$jobfile: the canvas does not hold the whole map"
    diff=$(differing_pixels "$WORK/tiled-flat.png" "$WORK/preview.png")
    [ "$diff" = 0 ] || fail "$jobfile: Tiled's render differs from the preview's sample map in $diff pixels"
  fi
  echo "$jobfile: $V variants, at most $most tiles a wang id as --cells wrote them; Tiled's render equals the preview's sample map ($later of 256 cells past variant 0)"
done
