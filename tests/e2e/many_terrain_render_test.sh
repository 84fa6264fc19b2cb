#!/usr/bin/env bash
# A corner set of three and of four terrains rendered by Tiled's own command-line renderer: over
# an atlas whose cells show their corners' terrain colours, the rendered sample map shows at
# every cell the four corners the sample map says, square and isometric. No display needed.
source "$(dirname "$0")/lib.sh"

start_tiled_renderer
TOOL=$QF_TOOLS/corner_set_render

for terrains in 3 4; do
  for shape in square isometric; do
    W=16 H=16
    [ "$shape" = isometric ] && W=32
    folder=$WORK/$shape-$terrains
    mkdir "$folder"
    "$TOOL" write "$folder" "$shape" "$terrains" "$W" "$H" || fail "$shape, $terrains terrains: the set was not written"
    render_map "$folder/sample.tmx" "$folder/render.png" "$W" "$H" "$shape, $terrains terrains"
    "$TOOL" check "$folder/render.png" "$shape" "$terrains" "$W" "$H" ||
      fail "$shape, $terrains terrains: Tiled's render does not show the sample map's corners"
    echo "$shape, $terrains terrains: every cell shows its corners"
  done
done
