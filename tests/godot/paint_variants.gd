# Paints a 20 x 20 area of a map with the engine's own terrain painting on an exported
# tileset.tres and checks what the engine placed: no empty cell, no corner on which the cells that
# share it disagree, the painted terrain at the centre of every painted cell, no tile of weight 0,
# and more than one variant of one pattern.
#
#   godot --headless --path PROJECT --script paint_variants.gd -- TILESET [tsx=TSX] [zero=T/I/L] [strokes=S] [seed=R] [variants=no]
#
# variants=no: the set has no variants, so every pattern is placed as one tile, not several.
# tsx=TSX: Tiled's tileset.tsx of the same set; every tile of the tile set, each alternative, must
# have in the engine's reading the corners its wang id in TSX gives (the engine's corner at a
# diamond's top is Tiled's top-left slot), and the two files the same tiles.
# zero=T/I/L: terrain T's tile list has L files and file I weighs 0, so every atlas cell of a
# variant v with v % L == I and a corner of terrain T weighs 0 (the atlas holds variant v's
# cells as the v-th block of N^2 rows). Counted from the atlas position, apart from the
# probability the engine read. Prints one line of counts; exits with 0 when every check holds.
extends SceneTree

const SIDE := 20

var square_corners := [TileSet.CELL_NEIGHBOR_TOP_LEFT_CORNER, TileSet.CELL_NEIGHBOR_TOP_RIGHT_CORNER,
		TileSet.CELL_NEIGHBOR_BOTTOM_RIGHT_CORNER, TileSet.CELL_NEIGHBOR_BOTTOM_LEFT_CORNER]
var diamond_corners := [TileSet.CELL_NEIGHBOR_TOP_CORNER, TileSet.CELL_NEIGHBOR_RIGHT_CORNER,
		TileSet.CELL_NEIGHBOR_BOTTOM_CORNER, TileSet.CELL_NEIGHBOR_LEFT_CORNER]


func _initialize():
	quit(run(OS.get_cmdline_user_args()))


func run(args: PackedStringArray) -> int:
	if args.is_empty():
		print("usage: paint_variants.gd -- TILESET [tsx=TSX] [zero=T/I/L] [strokes=S] [seed=R] [variants=no]")
		return 2
	var options: Dictionary = {"tsx": "", "zero": "", "strokes": "120", "seed": "1", "variants": "yes"}
	for i in range(1, args.size()):
		var pair := args[i].split("=", true, 1)
		if pair.size() != 2 or not options.has(pair[0]):
			print("unknown argument ", args[i])
			return 2
		options[pair[0]] = pair[1]
	var ts := load(args[0]) as TileSet
	if ts == null or ts.get_source_count() != 1:
		print("cannot load a tile set of one source from ", args[0])
		return 1
	var source := ts.get_source(ts.get_source_id(0)) as TileSetAtlasSource
	var source_id := ts.get_source_id(0)
	var terrains := ts.get_terrains_count(0)
	var isometric := ts.tile_shape == TileSet.TILE_SHAPE_ISOMETRIC
	var corners: Array = diamond_corners if isometric else square_corners

	var zero_tiles := 0
	var solid := Vector2i(-1, -1)
	var solid_alternative := 0
	for i in source.get_tiles_count():
		var coords := source.get_tile_id(i)
		for a in source.get_alternative_tiles_count(coords):
			var alternative := source.get_alternative_tile_id(coords, a)
			var data := source.get_tile_data(coords, alternative)
			if data.probability == 0.0:
				zero_tiles += 1
			if solid.x < 0 and data.terrain == 0 and corners.all(func(c): return data.get_terrain_peering_bit(c) == 0):
				solid = coords
				solid_alternative = alternative
	var unlike_tsx := -1
	if options["tsx"] != "":
		unlike_tsx = tiles_unlike_tsx(source, corners, str(options["tsx"]))
	if solid.x < 0:
		print("the tile set has no tile of terrain 0 on every corner")
		return 1

	var layer := TileMapLayer.new()
	layer.tile_set = ts
	root.add_child(layer)
	seed(int(options["seed"]))
	var rng := RandomNumberGenerator.new()
	rng.seed = int(options["seed"])

	# Painting leaves empty cells empty: the map starts as terrain 0, a ring wider than the area,
	# then painted terrain 0 all over so that even the first terrain's cells are drawn by weight.
	var area: Array[Vector2i] = []
	for y in range(-2, SIDE + 2):
		for x in range(-2, SIDE + 2):
			layer.set_cell(Vector2i(x, y), source_id, solid, solid_alternative)
			if x >= 0 and y >= 0 and x < SIDE and y < SIDE:
				area.append(Vector2i(x, y))
	layer.set_cells_terrain_connect(area, 0, 0)

	# Strokes of every terrain over whatever lies there: blocks, single cells and lines.
	var strokes := int(options["strokes"])
	var off_centre := 0
	for s in strokes:
		var terrain := rng.randi_range(0, terrains - 1)
		var cells: Array[Vector2i] = []
		var x := rng.randi_range(0, SIDE - 1)
		var y := rng.randi_range(0, SIDE - 1)
		match s % 3:
			0:
				var w := rng.randi_range(1, 6)
				var h := rng.randi_range(1, 5)
				for dy in h:
					for dx in w:
						if x + dx < SIDE and y + dy < SIDE:
							cells.append(Vector2i(x + dx, y + dy))
			1:
				cells.append(Vector2i(x, y))
			2:
				for step in rng.randi_range(2, 9):
					cells.append(Vector2i(x, y))
					if rng.randi() % 2 == 0:
						x = clampi(x + rng.randi_range(-1, 1), 0, SIDE - 1)
					else:
						y = clampi(y + rng.randi_range(-1, 1), 0, SIDE - 1)
		layer.set_cells_terrain_connect(cells, 0, terrain)
		# A painted cell takes the painted terrain as its centre: a set that lacks "centre p,
		# corners q" shows here, where the map's corners still agree.
		for cell in cells:
			var data := layer.get_cell_tile_data(cell)
			if data != null and data.terrain != terrain:
				off_centre += 1

	var zero_rule: PackedStringArray = str(options["zero"]).split("/")
	var empty := 0
	var zero_placed := 0
	var zero_by_position := 0
	# Each corner point of the map, by twice its position from the engine's own cell centres,
	# to the terrain the first cell on it gave; a later cell giving another is a seam.
	var points := {}
	var seams := 0
	var variants_of := {}  # pattern -> {atlas coordinates: times placed}
	var half := Vector2(ts.tile_size) / 2.0
	var offsets: Array = [Vector2(0, -half.y), Vector2(half.x, 0), Vector2(0, half.y), Vector2(-half.x, 0)] if isometric \
			else [Vector2(-half.x, -half.y), Vector2(half.x, -half.y), Vector2(half.x, half.y), Vector2(-half.x, half.y)]
	for cell in area:
		var data := layer.get_cell_tile_data(cell)
		if data == null:
			empty += 1
			continue
		var coords := layer.get_cell_atlas_coords(cell)
		if data.probability == 0.0:
			zero_placed += 1
		var bits := []
		for k in 4:
			var terrain := data.get_terrain_peering_bit(corners[k])
			bits.append(terrain)
			var point := Vector2i(((layer.map_to_local(cell) + offsets[k]) * 2.0).round())
			if not points.has(point):
				points[point] = terrain
			elif points[point] != terrain:
				seams += 1
		if zero_rule.size() == 3:
			var variant := coords.y / (terrains * terrains)
			if variant % int(zero_rule[2]) == int(zero_rule[1]) and bits.has(int(zero_rule[0])):
				zero_by_position += 1
		var pattern := str(data.terrain, ":", bits)
		var used: Dictionary = variants_of.get_or_add(pattern, {})
		used[coords] = used.get(coords, 0) + 1

	var varied := 0
	var most := 0
	var most_pattern := ""
	for pattern in variants_of:
		var used: Dictionary = variants_of[pattern]
		if used.size() > 1:
			varied += 1
		if used.size() > most:
			most = used.size()
			most_pattern = pattern
	print("%s, %d terrains: %d strokes over %d x %d cells: empty %d, seams %d, painted cells of another centre %d, tiles unlike tileset.tsx %d, weight 0 placed %d (by atlas position %d, tiles of weight 0 in the set %d), patterns %d, with more than one variant %d, most variants of one pattern %d (%s: %s)" % [
			"isometric" if isometric else "square", terrains, strokes, SIDE, SIDE, empty, seams, off_centre, unlike_tsx, zero_placed,
			zero_by_position, zero_tiles, variants_of.size(), varied, most, most_pattern, variants_of.get(most_pattern, {})])
	var ok := empty == 0 and seams == 0 and off_centre == 0 and unlike_tsx <= 0 and zero_placed == 0 and zero_by_position == 0 \
			and (varied > 0 if options["variants"] == "yes" else varied == 0)
	return 0 if ok else 1


# How many tiles and alternatives of the source differ from the wang tiles of a tileset.tsx: a
# corner other than the wang id's, or a tile that only one of the two files has.
func tiles_unlike_tsx(source: TileSetAtlasSource, corners: Array, path: String) -> int:
	var wang := {}  # tile id -> wang id slots
	var parser := XMLParser.new()
	if parser.open(path) != OK:
		print("cannot read ", path)
		return 1
	while parser.read() == OK:
		if parser.get_node_type() == XMLParser.NODE_ELEMENT and parser.get_node_name() == "wangtile":
			wang[int(parser.get_named_attribute_value("tileid"))] = parser.get_named_attribute_value("wangid").split(",")
	# Tiled's corner slots in the order of `corners`: top-left, top-right, bottom-right, bottom-left.
	var slots := [7, 1, 3, 5]
	var columns := source.get_atlas_grid_size().x
	var unlike := 0
	var seen := 0
	for i in source.get_tiles_count():
		var coords := source.get_tile_id(i)
		var id := coords.y * columns + coords.x
		if not wang.has(id):
			unlike += 1
			continue
		seen += 1
		for a in source.get_alternative_tiles_count(coords):
			var data := source.get_tile_data(coords, source.get_alternative_tile_id(coords, a))
			for k in 4:
				if data.get_terrain_peering_bit(corners[k]) != int(wang[id][slots[k]]) - 1:
					unlike += 1
					break
	return unlike + wang.size() - seen
