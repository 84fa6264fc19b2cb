#!/usr/bin/env bash
# Sets of variants painted in a Godot 4 engine with its own terrain painting (paint_variants.gd):
# square and isometric, two and three terrains, each with a tile file of weight 0, every tile's
# corners as the engine reads them those of its wang id in tileset.tsx; and their sample.tscn as
# the engine loads it, the tiles of sample.tmx cell for cell. Runs when
# GODOT4 names the engine's binary; without it the test says so and passes.
#   bash paint_variants_test.sh QUILTFORGE-BATCH
source "$(dirname "$0")/lib.sh"

# Terrain 0 has two tile files, the second of weight 0; the terrains over it have borders of two
# and three seeds, so a mixed cell has variants that weigh more than 0 and one that weighs 0.
cat >square-2.quilt.toml <<'EOF'
shape = "square"
output = "square-2"
[[terrain]]
name = "grass"
tile = ["terrains/grass.bmp", "terrains/rock.bmp"]
weights = [1, 0]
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
tile = ["isometric/grass.bmp", "isometric/sand.bmp"]
weights = [1, 0]
[[terrain]]
name = "sand"
tile = "isometric/sand.bmp"
masks = { generate = "ragged", seed = 9, variants = 3 }
EOF
cat >square-3.quilt.toml <<'EOF'
shape = "square"
output = "square-3"
[[terrain]]
name = "water"
tile = ["terrains/water.bmp", "terrains/rock.bmp"]
weights = [1, 0]
[[terrain]]
name = "sand"
tile = "terrains/sand.bmp"
masks = { generate = "wavy", seed = 3, variants = 2 }
[[terrain]]
name = "grass"
tile = "terrains/grass.bmp"
masks = { generate = "wavy", seed = 5, variants = 3 }
EOF
cat >isometric-3.quilt.toml <<'EOF'
shape = "isometric"
row_shift = 1
output = "isometric-3"
[[terrain]]
name = "grass"
tile = ["isometric/grass.bmp", "isometric/sand.bmp"]
weights = [1, 0]
[[terrain]]
name = "sand"
tile = "isometric/sand.bmp"
masks = { generate = "wavy", seed = 3, variants = 3 }
[[terrain]]
name = "moss"
tile = "isometric/grass.bmp"
masks = { generate = "ragged", seed = 7, variants = 2 }
EOF

jobs=(square-2 isometric-2 square-3 isometric-3)
for job in "${jobs[@]}"; do
  folder=$("$BATCH" --godot --tiled "$job.quilt.toml") || fail "batch run failed on $job"
  cp -r "$folder" "$WORK/project/$job"
done
printf 'config_version=5\n\n[application]\nconfig/name="variants"\n' >"$WORK/project/project.godot"
cp "$HERE/paint_variants.gd" "$HERE/scene_cells.gd" "$WORK/project/"
godot --import >"$WORK/import.log" 2>&1 || { cat "$WORK/import.log" >&2; fail "the engine did not import the project"; }

for job in "${jobs[@]}"; do
  # Terrain 0's second file (index 1 of 2) weighs 0.
  status=0
  godot --script paint_variants.gd -- "res://$job/tileset.tres" "tsx=res://$job/tileset.tsx" zero=0/1/2 >"$WORK/paint.log" 2>&1 || status=$?
  line=$(grep -E '^(square|isometric), ' "$WORK/paint.log" || true)
  if [ "$status" != 0 ] || [ -z "$line" ]; then
    cat "$WORK/paint.log" >&2
    fail "$job: painting in the engine went wrong"
  fi
  echo "$job: $line"

  # The engine's reading of sample.tscn places the tiles sample.tmx names, variants and all.
  godot --script scene_cells.gd -- "res://$job/sample.tscn" >"$WORK/scene.log" 2>&1 || { cat "$WORK/scene.log" >&2; fail "$job: sample.tscn names tiles the tile set lacks"; }
  grep -E '^[0-9]+ [0-9]+ [0-9]+$' "$WORK/scene.log" | sort -n -k2 -k1 >"$WORK/scene.txt"
  sed -n '/<data/,/<\/data>/p' "$WORK/project/$job/sample.tmx" | grep -v data | tr ',' '\n' | sed '/^$/d' |
    awk '{ print (NR - 1) % 16, int((NR - 1) / 16), $1 - 1 }' >"$WORK/tmx.txt"
  [ "$(wc -l <"$WORK/tmx.txt")" = 256 ] || fail "$job: sample.tmx holds $(wc -l <"$WORK/tmx.txt") cells"
  diff "$WORK/tmx.txt" "$WORK/scene.txt" >&2 || fail "$job: sample.tscn in the engine and sample.tmx place different tiles"
  echo "$job: sample.tscn as the engine loads it places the tiles of sample.tmx in all 256 cells"
done
