#!/usr/bin/env bash
# Animated sets (square and isometric, with and without variants) through Tiled's files and its
# command-line renderer. tileset.tsx, read back by an XML parser, animates exactly the tiles
# whose frames --cells wrote, each with the set's frames in order (the cells right of it in its
# row) and their durations, and no frame cell has a wang id; every frame it names holds that
# frame's cell file in the atlas. tmxrasterizer renders sample.tmx as the preview's frame 0 (the
# isometric map pixel for pixel, the square one inside the one-pixel border its cells overlap on
# in the preview), and, its animations advanced into frame f, as the map laid out of the cells'
# frame f files. No display needed.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/animated_jobs.sh"

start_tiled_renderer
BATCH=$(cd "$(dirname "$QF_BIN")" && pwd)/quiltforge-batch
examples=$(copy_examples)
cd "$examples"

write_animated_jobs

# tsx_animations FOLDER TERRAINS DURATIONS: from FOLDER's tileset.tsx read back by an XML parser
# and the cell files --cells wrote there: checks that a tile is animated exactly when its frame 1
# was written, with the frames tile, tile + 1, ... in order and DURATIONS (milliseconds, "a,b,c"),
# that no frame cell has a wang id, and that the atlas holds each frame's cell file where the
# tsx points. Prints one line per tile, "TILE MOVES FILE...", MOVES 1 or 0 and the cell file of
# each of its frames, for the renders.
tsx_animations() {
  python3 - "$1" "$2" "$3" <<'EOF'
import os, subprocess, sys
import xml.etree.ElementTree as ET
folder, n, durations = sys.argv[1], int(sys.argv[2]), [int(d) for d in sys.argv[3].split(",")]
root = ET.parse(os.path.join(folder, "tileset.tsx")).getroot()
columns, W, H = int(root.get("columns")), int(root.get("tilewidth")), int(root.get("tileheight"))
wang = {int(t.get("tileid")): t.get("wangid") for t in root.findall("wangsets/wangset/wangtile")}
animated = {}
for tile in root.findall("tile"):
    frames = tile.findall("animation/frame")
    if frames:
        animated[int(tile.get("id"))] = frames
variants = os.path.exists(os.path.join(folder, "cell-0000-0-0.png"))

def cell_file(tile, frame):
    slots = wang[tile].split(",")
    key = "".join(str(int(slots[s]) - 1) for s in (7, 1, 3, 5))
    # A variant's cells are the v-th block of N^2 rows of the atlas.
    variant = f"-{tile // columns // (n * n)}" if variants else ""
    return os.path.join(folder, f"cell-{key}{variant}-{frame}.png")

def rgba(*files):
    return subprocess.run(["convert", *files, "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout

unknown = set(animated) - set(wang)
assert not unknown, f"tiles {sorted(unknown)} animate without a wang id"
places = []  # (atlas cell, its cell file)
for tile in sorted(wang):
    moves = os.path.exists(cell_file(tile, 1))
    assert (tile in animated) == moves, f"tile {tile} ({cell_file(tile, 0)}) animated {tile in animated}, frame 1 written {moves}"
    ids = [int(f.get("tileid")) for f in animated.get(tile, [])]
    if moves:
        assert ids == [tile + k for k in range(len(durations))], f"tile {tile} has frames {ids}"
        assert tile % columns + len(ids) <= columns, f"tile {tile}'s frames leave its row"
        got = [int(f.get("duration")) for f in animated[tile]]
        assert got == durations, f"tile {tile} lasts {got}, not {durations}"
        for other in ids[1:]:
            assert other not in wang, f"frame cell {other} of tile {tile} has the wang id {wang[other]}"
    files = [cell_file(tile, k) for k in range(len(ids) if moves else 1)]
    places += zip(ids or [tile], files)
    print(tile, int(moves), *files)

# The atlas's pixels where the tsx points against the cell files, read in two runs.
atlas = rgba(os.path.join(folder, "atlas.png"))
cells = rgba(*[f for _, f in places])
size = W * H * 4
assert len(cells) == size * len(places), "cell files of another size"
stride = columns * W * 4
for i, (cell, name) in enumerate(places):
    x, y = cell % columns * W, cell // columns * H
    crop = b"".join(atlas[(y + r) * stride + x * 4:(y + r) * stride + (x + W) * 4] for r in range(H))
    assert crop == cells[i * size:(i + 1) * size], f"atlas cell {cell} is not {os.path.basename(name)}"
EOF
}

# frame_map FOLDER SHAPE W H FRAME OUT: sample.tmx laid out of its tiles' cell files of frame
# FRAME (a still tile's frame 0) as Tiled places a 16 x 16 map's cells, a square cell (c, r) at
# (c W, r H), a diamond at ((c - r + 15) W / 2, (c + r) H / 2), on the grey of the flattened renders.
frame_map() {
  local folder=$1 shape=$2 W=$3 H=$4 frame=$5 out=$6 layout=() i=0 gid tile moves files c r
  local -A file_of=()
  while read -r tile moves files; do
    read -r -a files <<<"$files"
    file_of[$tile]=${files[$((moves == 1 ? frame : 0))]}
  done <"$WORK/tiles.txt"
  for gid in $(sed -n '/<data/,/<\/data>/p' "$folder/sample.tmx" | grep -v data | tr ',' '\n' | sed '/^$/d'); do
    c=$((i % 16)) r=$((i / 16))
    if [ "$shape" = square ]; then
      layout+=("${file_of[$((gid - 1))]}" -geometry "+$((c * W))+$((r * H))" -composite)
    else
      layout+=("${file_of[$((gid - 1))]}" -geometry "+$(((c - r + 15) * W / 2))+$(((c + r) * H / 2))" -composite)
    fi
    i=$((i + 1))
  done
  convert -size "$((16 * W))x$((16 * H))" xc:'#444444' "${layout[@]}" "$out"
}

for job in square-2 isometric-2 square-3 isometric-3; do
  jobfile=$job.quilt.toml
  n=${job##*-} shape=${job%-*}
  case $job in
    square-2) durations=100,150,200,250 ;;
    isometric-2) durations=150,150,150,150 ;;
    square-3) durations=120,120,120,120 ;;
    isometric-3) durations=90,110,130 ;;
  esac
  folder=$("$BATCH" --tiled --cells --format png "$jobfile") || fail "batch run failed on $jobfile"
  tsx_animations "$folder" "$n" "$durations" >"$WORK/tiles.txt" || fail "$jobfile: tileset.tsx read back wrong"
  moving=$(awk '$2 == 1' "$WORK/tiles.txt" | wc -l)
  [ "$moving" -gt 0 ] || fail "$jobfile: tileset.tsx animates no tile"

  # Frame 0: Tiled's render of the sample map is the preview's.
  read -r left top < <("$QF_TOOLS/render_frame" --canvas "$jobfile" "$WORK/canvas.bmp") || fail "render_frame failed on $jobfile"
  read -r mx my W H < <("$QF_TOOLS/sample_map_place" "$jobfile") || fail "sample_map_place failed on $jobfile"
  render_map "$folder/sample.tmx" "$WORK/tiled.png" "$W" "$H" "$jobfile"
  x=$((mx - left)) y=$((my - top))
  if [ "$shape" = square ]; then
    diff=$(square_cells_differ "$WORK/canvas.bmp" "$x" "$y" "$W" "$H" "$WORK/tiled.png")
  else
    convert "$WORK/canvas.bmp" -crop "$((16 * W))x$((16 * H))+$((x - 15 * (W / 2)))+$y" +repage "$WORK/preview.png"
    convert "$WORK/tiled.png" -background '#444444' -flatten "$WORK/tiled-flat.png"
    diff=$(differing_pixels "$WORK/tiled-flat.png" "$WORK/preview.png")
  fi
  [ "$diff" = 0 ] || fail "$jobfile: Tiled's render differs from the preview's sample map (frame 0) in $diff pixels"

  # Every frame: Tiled's render with its animations advanced half way into frame f is the map
  # of the cells' frame f files, and unlike frame f - 1's.
  IFS=, read -r -a ms <<<"$durations"
  start=0
  for f in $(seq 0 $((${#ms[@]} - 1))); do
    tmxrasterizer --advance-animations "$((start + ms[f] / 2))" "$folder/sample.tmx" "$WORK/tiled-$f.png" >"$WORK/tiled.log" 2>&1 ||
      { cat "$WORK/tiled.log" >&2; fail "tmxrasterizer failed on $jobfile"; }
    convert "$WORK/tiled-$f.png" -background '#444444' -flatten "$WORK/tiled-$f-flat.png"
    frame_map "$folder" "$shape" "$W" "$H" "$f" "$WORK/cells-$f.png"
    diff=$(differing_pixels "$WORK/tiled-$f-flat.png" "$WORK/cells-$f.png")
    [ "$diff" = 0 ] || fail "$jobfile: Tiled's render in frame $f differs from the map of frame $f's cells in $diff pixels"
    if [ "$f" -gt 0 ]; then
      [ "$(differing_pixels "$WORK/tiled-$f-flat.png" "$WORK/tiled-$((f - 1))-flat.png")" != 0 ] || fail "$jobfile: frames $((f - 1)) and $f look alike in Tiled"
    fi
    start=$((start + ms[f]))
  done
  echo "$jobfile: tileset.tsx animates the $moving tiles whose frames --cells wrote, ${#ms[@]} frames of $durations ms each, no wang id on a frame cell; Tiled's render is the preview's frame 0 and, advanced, every frame of the cells"
done
