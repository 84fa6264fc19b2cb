# Prints the cells of a scene's TileMapLayer as the engine loaded them, one line each:
# "COLUMN ROW TILE", TILE the atlas cell's number row by row (as Tiled numbers the atlas's tiles).
# Exits with 1 when a cell names a tile or alternative the tile set lacks.
#
#   godot --headless --path PROJECT --script scene_cells.gd -- SCENE
extends SceneTree


func _initialize():
	quit(run(OS.get_cmdline_user_args()))


func run(args: PackedStringArray) -> int:
	var scene := load(args[0]) as PackedScene if args.size() == 1 else null
	if scene == null:
		print("cannot load a scene from ", args)
		return 1
	var root_node := scene.instantiate()
	var layer := root_node.get_node("TileMapLayer") as TileMapLayer
	var source := layer.tile_set.get_source(layer.tile_set.get_source_id(0)) as TileSetAtlasSource
	var columns := source.get_atlas_grid_size().x
	var missing := 0
	for cell in layer.get_used_cells():
		var coords := layer.get_cell_atlas_coords(cell)
		var alternative := layer.get_cell_alternative_tile(cell)
		if not source.has_tile(coords) or not source.has_alternative_tile(coords, alternative):
			missing += 1
		print(cell.x, " ", cell.y, " ", coords.y * columns + coords.x)
	root_node.free()
	return 0 if missing == 0 else 1
