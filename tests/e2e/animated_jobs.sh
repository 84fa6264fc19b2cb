# shellcheck shell=bash
# The animated jobs the tests of animated sets share, written into the current folder, which
# holds copies of the examples' terrains/ and isometric/ folders: strips made of the examples'
# tiles, and four jobs, square-2, isometric-2, square-3 and isometric-3 (.quilt.toml).
write_animated_jobs() {
  # strip OUT IN FRAMES [ROLL]: a strip of FRAMES frames of the tile IN side by side, each frame
  # lightened a little more than the one before, so that no two frames are alike; with ROLL, its
  # pixels rolled along too (a square tile's; a diamond would leave its shape).
  strip() {
    local out=$1 in=$2 frames=$3 roll=${4:-} w f parts=()
    w=$(identify -format %w "$in")
    for f in $(seq 0 $((frames - 1))); do
      parts+=("(" "$in" ${roll:+-roll "+$((f * w / frames))+0"} -modulate "$((100 + 6 * f))" ")")
    done
    convert "${parts[@]}" +append BMP3:"$out"
  }
  strip terrains/water-4.bmp terrains/water.bmp 4 roll
  strip isometric/grass-2.bmp isometric/grass.bmp 2
  strip isometric/grass-3.bmp isometric/grass.bmp 3
  convert isometric/grass.bmp -modulate 100,50,150 BMP3:isometric/moss.bmp

  # A border that moves over a strip of 4 frames; a strip of 2 under a border of 4 frames (the set
  # has 4: frame f takes the strip's frame f mod 2); strips under still borders of variants.
  cat >square-2.quilt.toml <<'EOF'
shape = "square"
output = "square-2"
frame_ms = [100, 150, 200, 250]
[[terrain]]
name = "water"
tile = "terrains/water-4.bmp"
frames = 4
[[terrain]]
name = "sand"
tile = "terrains/sand.bmp"
masks = { generate = "wavy", seed = 3, animate = true }
EOF
  cat >isometric-2.quilt.toml <<'EOF'
shape = "isometric"
row_shift = 1
output = "isometric-2"
[[terrain]]
name = "grass"
tile = "isometric/grass-2.bmp"
frames = 2
[[terrain]]
name = "sand"
tile = "isometric/sand.bmp"
masks = { generate = "ragged", seed = 9, animate = true, frames = 4 }
EOF
  cat >square-3.quilt.toml <<'EOF'
shape = "square"
output = "square-3"
variant_seed = 11
frame_ms = 120
[[terrain]]
name = "water"
tile = "terrains/water-4.bmp"
frames = 4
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
frame_ms = [90, 110, 130]
[[terrain]]
name = "grass"
tile = "isometric/grass-3.bmp"
frames = 3
[[terrain]]
name = "sand"
tile = "isometric/sand.bmp"
masks = { generate = "wavy", seed = 3, variants = 3 }
[[terrain]]
name = "moss"
tile = "isometric/moss.bmp"
masks = { generate = "ragged", seed = 7, variants = 2 }
EOF
}
