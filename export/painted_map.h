#pragma once
// The map painted in the preview as a Tiled map: map.tmx over the job's atlas and tileset.tsx,
// the same files --tiled writes beside the twelve tiles.
#include <string>
#include <vector>

#include "export/save_tiles.h"
#include "platform/result.h"
#include "synth/corner_map.h"
#include "synth/loaded_job.h"

// The files in the order written: the atlas (in the format of tile A's file), tileset.tsx and
// map.tmx, whose one layer shows each cell of `painted` with the tile of its corners. Tiles too
// big for the atlas fail as the --tiled export does.
Result<std::vector<ExportFile>> paintedMapFiles(const LoadedJob& loaded, const CornerMap& painted);

// Ctrl+S: those files into the first free folder for the job's output name, as F2 chooses it.
// Gives the folder's full path ending with the separator; on failure nothing stays on disk
// (exportFiles) and the message says why.
Result<std::string> savePaintedMap(const LoadedJob& loaded, const CornerMap& painted);
