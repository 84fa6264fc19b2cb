#!/usr/bin/env bash
# A painted sample map saved as Ctrl+S saves it, of bundled jobs and of jobs of variants,
# rendered by Tiled's command-line renderer: the isometric map.tmx is the preview's painted map
# pixel for pixel up to a fixed offset; the square one shows in each cell, inside the one-pixel
# border the preview's cells overlap on, what the preview shows there. The painting and the
# frame come from tests/tools/paint_map.cpp.
# No display needed.
source "$(dirname "$0")/lib.sh"

start_tiled_renderer
BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
examples=$(copy_examples)
cd "$examples"

# cells FILE: the tile ids of a map's one layer, one a line.
cells() {
  sed -n '/<data/,/<\/data>/p' "$1" | grep -v data | tr ',' '\n' | grep -v '^$'
}

# later_variants MAP: the map has cells past the first block of 16.
later_variants() {
  cells "$1" | awk '$1 > 16 { found = 1 } END { exit !found }'
}

# paint JOB: paints and saves the job's map; sets folder, W and H, and checks that the map is
# not the fixed one, that every cell has a tile the preview draws today (no diagonal cell) and
# that a job of variants paints some past the first.
paint() {
  folder=$("$QF_TOOLS/paint_map" "$1" "$WORK/preview.bmp" 2>"$WORK/paint.log") || { cat "$WORK/paint.log" >&2; fail "paint_map failed on $1"; }
  [ -f "$folder/map.tmx" ] && [ -f "$folder/tileset.tsx" ] || fail "$1: $folder lacks map.tmx or tileset.tsx"
  W=$(attribute "$folder/tileset.tsx" tilewidth)
  H=$(attribute "$folder/tileset.tsx" tileheight)
  local sample
  sample=$("$BATCH" --tiled "$1") || fail "batch run failed on $1"
  [ "$(cells "$folder/map.tmx" | wc -l)" = 256 ] || fail "$1: map.tmx does not hold 256 cells"
  ! cmp -s <(cells "$folder/map.tmx") <(cells "$sample/sample.tmx") || fail "$1: map.tmx is the fixed sample map"
  case $1 in *-variants.*) later_variants "$folder/map.tmx" || fail "$1: the painted map uses no variant but the first" ;; esac
  # The diagonal cells are tiles 15 and 16 of each variant's block of 16.
  ! cells "$folder/map.tmx" | awk '{ print ($1 - 1) % 16 }' | grep -qx -e 14 -e 15 || fail "$1: the painting made a diagonal cell"
}

# Two-terrain jobs of variants: a tile list with weights and borders of three seeds.
variants_job() {
  printf '%s\noutput = "%s"\nvariant_seed = 7\n' "$2" "$1"
  printf '[[terrain]]\nname = "grass"\ntile = ["%s/grass.bmp", "%s/sand.bmp"]\nweights = [3, 1]\n' "$3" "$3"
  printf '[[terrain]]\nname = "sand"\ntile = "%s/sand.bmp"\nmasks = { generate = "wavy", seed = 3, variants = 3 }\n' "$3"
}
variants_job isometric-variants $'shape = "isometric"\nrow_shift = 1' isometric >isometric-variants.quilt.toml
variants_job square-variants 'shape = "square"' square >square-variants.quilt.toml


# Isometric: the preview draws cell (0, 0) at (250, 4H + 16); Tiled at (15 W / 2, 0).
for job in isometric-grass-sand.quilt.toml isometric-png-grass-sand.quilt.toml isometric-variants.quilt.toml; do
  paint "$job"
  render_map "$folder/map.tmx" "$WORK/iso.png" "$W" "$H" "$job"
  read -r diff size < <(window_diamond_differs "$WORK/preview.bmp" "$WORK/iso.png" "$W" "$H")
  [ "$diff" = 0 ] || fail "$job: the render differs from the preview's painted map in $diff pixels ($size compared)"
  echo "$job: Tiled's render of map.tmx equals the preview's painted map over $size pixels"
done

# Square: Tiled puts cell (c, r) at (c W, r H), the preview at (20 + c (W - 1), 25 + (r + 4) (H - 1)),
# where each cell's outer pixels are shared with its neighbours. Each cell's inner part of the
# preview goes to its place in Tiled's grid, and the borders are left out of both pictures.
for job in square-grass-sand.quilt.toml square-variants.quilt.toml; do
  paint "$job"
  render_map "$folder/map.tmx" "$WORK/square.png" "$W" "$H" "$job"
  diff=$(square_cells_differ "$WORK/preview.bmp" 20 "$((25 + 4 * (H - 1)))" "$W" "$H" "$WORK/square.png")
  [ "$diff" = 0 ] || fail "$job: the render differs from the preview's painted map inside its cells in $diff pixels"
  echo "$job: Tiled's render of map.tmx shows the preview's painted map in every cell"
done
