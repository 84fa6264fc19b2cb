# Reads the tiles of an exported animated tileset.tres as the engine loaded them and checks their
# animations: a tile moves exactly when one of its corners is of a terrain in MOVING; a tile that
# moves has the set's F frames in one row (animation_columns F, no separation) with the durations
# DURATIONS, and no tile is declared in its frame cells, which the engine gives to it; every frame
# of every tile, cut from the atlas where the engine takes it, is the cell file --cells wrote
# (cell-KEY[-VARIANT]-FRAME.png in CELLS); and tileset.tsx gives the same tiles the same frames
# and durations. Prints one line of counts; exits with 0 when every check holds.
#
#   godot --headless --path PROJECT --script anim_tiles.gd -- TILESET TSX CELLS DURATIONS MOVING
#
# DURATIONS: each frame's milliseconds, "100,150,200,250". MOVING: terrains, "0" or "0,2".
extends SceneTree

var square_corners := [TileSet.CELL_NEIGHBOR_TOP_LEFT_CORNER, TileSet.CELL_NEIGHBOR_TOP_RIGHT_CORNER,
		TileSet.CELL_NEIGHBOR_BOTTOM_RIGHT_CORNER, TileSet.CELL_NEIGHBOR_BOTTOM_LEFT_CORNER]
var diamond_corners := [TileSet.CELL_NEIGHBOR_TOP_CORNER, TileSet.CELL_NEIGHBOR_RIGHT_CORNER,
		TileSet.CELL_NEIGHBOR_BOTTOM_CORNER, TileSet.CELL_NEIGHBOR_LEFT_CORNER]


func _initialize():
	quit(run(OS.get_cmdline_user_args()))


func run(args: PackedStringArray) -> int:
	if args.size() != 5:
		print("usage: anim_tiles.gd -- TILESET TSX CELLS DURATIONS MOVING")
		return 2
	var ts := load(args[0]) as TileSet
	if ts == null or ts.get_source_count() != 1:
		print("cannot load a tile set of one source from ", args[0])
		return 1
	var source := ts.get_source(ts.get_source_id(0)) as TileSetAtlasSource
	var cells_folder := ProjectSettings.globalize_path(args[2])
	var durations: Array[float] = []
	for ms in args[3].split(","):
		durations.append(int(ms) / 1000.0)
	var frames := durations.size()
	var moving := {}
	for t in args[4].split(","):
		moving[int(t)] = true
	var corners: Array = diamond_corners if ts.tile_shape == TileSet.TILE_SHAPE_ISOMETRIC else square_corners
	var terrains := ts.get_terrains_count(0)
	var columns := source.get_atlas_grid_size().x
	# The atlas file's own pixels: the engine's import mends the colour of transparent pixels.
	var atlas := Image.load_from_file(ProjectSettings.globalize_path(source.texture.resource_path))
	atlas.convert(Image.FORMAT_RGBA8)
	# A set of variants names its cells' files by variant too.
	var variants := FileAccess.file_exists(cells_folder.path_join("cell-0000-0-0.png"))

	var animated := 0
	var still := 0
	var wrong_motion := 0  # a tile that moves where it should not, or the other way round
	var wrong_frames := 0  # a frame count, row, separation or duration not the set's
	var claimed := 0  # a frame cell that holds a tile or that the engine gives to another tile
	var unlike_cells := 0  # a frame whose pixels are not its cell file's
	var engine_frames := {}  # tile id -> [frame tile ids], for the tiles that move
	for i in source.get_tiles_count():
		var coords := source.get_tile_id(i)
		var data := source.get_tile_data(coords, 0)
		var key := ""
		var moves := false
		for k in 4:
			var terrain := data.get_terrain_peering_bit(corners[k])
			key += str(terrain)
			moves = moves or moving.has(terrain)
		var count := source.get_tile_animation_frames_count(coords)
		if (count > 1) != moves:
			wrong_motion += 1
		if count > 1:
			animated += 1
			if count != frames or source.get_tile_animation_columns(coords) != frames \
					or source.get_tile_animation_separation(coords) != Vector2i.ZERO:
				wrong_frames += 1
			var ids := []
			for f in count:
				if f < frames and absf(source.get_tile_animation_frame_duration(coords, f) - durations[f]) > 1e-6:
					wrong_frames += 1
				var frame_coords := coords + Vector2i(f, 0)
				ids.append(frame_coords.y * columns + frame_coords.x)
				if f > 0 and (source.has_tile(frame_coords) or source.get_tile_at_coords(frame_coords) != coords):
					claimed += 1
			engine_frames[coords.y * columns + coords.x] = ids
		else:
			still += 1
		# Each frame as the engine cuts it from the atlas, against the cell file of that frame.
		var variant := coords.y / (terrains * terrains)
		for f in count:
			var name := "cell-%s%s-%d.png" % [key, ("-%d" % variant) if variants else "", f]
			var cell := Image.load_from_file(cells_folder.path_join(name))
			if cell == null:
				print("no cell file ", name)
				unlike_cells += 1
				continue
			cell.convert(Image.FORMAT_RGBA8)
			var region := source.get_tile_texture_region(coords, f)
			if atlas.get_region(region).get_data() != cell.get_data():
				unlike_cells += 1

	var unlike_tsx := animations_unlike_tsx(args[1], engine_frames, durations)
	print("%d tiles, %d of them moving (%d frames, %s ms) and %d still: moving where they should not or still where they should move %d, frames unlike the set's %d, frame cells claimed by another tile %d, frames unlike their cell files %d, animations unlike tileset.tsx %d" % [
			animated + still, animated, frames, args[3], still, wrong_motion, wrong_frames, claimed, unlike_cells, unlike_tsx])
	var ok := animated > 0 and still > 0 and wrong_motion == 0 and wrong_frames == 0 and claimed == 0 \
			and unlike_cells == 0 and unlike_tsx == 0
	return 0 if ok else 1


# How many tiles of tileset.tsx animate otherwise than the engine's: frames or durations that
# differ, or a tile that moves in one file and not in the other.
func animations_unlike_tsx(path: String, engine_frames: Dictionary, durations: Array[float]) -> int:
	var parser := XMLParser.new()
	if parser.open(path) != OK:
		print("cannot read ", path)
		return 1
	var tsx := {}  # tile id -> [frame tile ids]
	var tile := -1
	var unlike := 0
	while parser.read() == OK:
		if parser.get_node_type() != XMLParser.NODE_ELEMENT:
			continue
		match parser.get_node_name():
			"tile":
				tile = int(parser.get_named_attribute_value("id"))
			"frame":
				var ids: Array = tsx.get_or_add(tile, [])
				if absf(int(parser.get_named_attribute_value("duration")) / 1000.0 - durations[ids.size() % durations.size()]) > 1e-6:
					unlike += 1
				ids.append(int(parser.get_named_attribute_value("tileid")))
	for id in tsx:
		if engine_frames.get(id, []) != tsx[id]:
			unlike += 1
	for id in engine_frames:
		if not tsx.has(id):
			unlike += 1
	return unlike
