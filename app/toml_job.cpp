#include "app/toml_job.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/job_file.h"
#include "app/toml_parse.h"
#include "platform/file_io.h"
#include "platform/file_stamp.h"
#include "platform/folders.h"
#include "platform/utf8.h"
#include "synth/terrain_frames.h"
#include "synth/terrain_name.h"
#include "synth/terrain_variants.h"

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kJobEnding = ".quilt.toml";
constexpr std::array kJobKeys = {"shape"sv,    "row_shift"sv,    "output"sv,   "blend"sv,  "textures"sv,
                                  "variants"sv, "variant_seed"sv, "frame_ms"sv, "terrain"sv};
constexpr std::array kTerrainKeys = {"name"sv, "tile"sv, "weights"sv, "frames"sv, "masks"sv};
constexpr std::array kMaskKeys = {"west"sv, "south_west"sv, "north_west"sv, "frames"sv};
constexpr std::array kGeneratedMaskKeys = {"generate"sv, "seed"sv, "roughness"sv, "crossing"sv, "soft"sv, "variants"sv, "animate"sv, "frames"sv};
// A frame's longest duration in milliseconds (what an animated PNG's frame holds).
constexpr std::int64_t kMostFrameMs = 65535;
// How long each frame of an animated set lasts unless the job says.
constexpr int kDefaultFrameMs = 150;
// The largest seed of generated masks.
constexpr std::int64_t kMostSeed = 4294967295;
// Values are shown in messages up to this many bytes.
constexpr std::size_t kShownBytes = 40;

// The file's last component: messages name the job as the user knows it, not by its full path.
std::string fileName(const std::string& path)
{
    return path.substr(FileNameStart(path));
}

// Control characters escaped, so that a message stays one line.
std::string printable(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += escaped;
    }
    return shown;
}

// A string as written in TOML, cut short (never inside a UTF-8 sequence) when it is long.
std::string quoted(std::string_view text)
{
    std::size_t end = std::min(text.size(), kShownBytes);
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string shown(1, '"');
    shown += printable(text.substr(0, end));
    shown += end < text.size() ? "...\"" : "\"";
    return shown;
}

// What a message says a value was: strings and numbers as written, anything else by its kind.
std::string shown(const toml::node& node)
{
    if (const auto* text = node.as_string()) return quoted(text->get());
    if (const auto* number = node.as_integer()) return std::to_string(number->get());
    if (const auto* truth = node.as_boolean()) return truth->get() ? "true" : "false";
    if (node.is_floating_point()) return "a floating-point number";
    if (node.is_array()) return "an array";
    if (node.is_table()) return "a table";
    return "a date or time";
}

// A bound of a range as a message shows it: "0", "1", "0.2".
std::string shownFraction(double value)
{
    const int tenths = static_cast<int>(value * 10.0 + 0.5);
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

std::size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The valid key nearest to a mistyped one, when it is at most two edits away.
std::optional<std::string_view> nearestKey(std::string_view key, std::span<const std::string_view> known)
{
    // Longer keys are no typing slip of any of ours.
    if (key.size() > 2 * kShownBytes) return std::nullopt;
    std::optional<std::string_view> nearest;
    std::size_t best = 3;
    for (const std::string_view candidate : known) {
        const std::size_t distance = editDistance(key, candidate);
        if (distance < best && distance < std::max(key.size(), candidate.size())) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

// The length of the well-formed UTF-8 sequence of a non-ASCII character at `at`, else 0.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    const Utf8Character character = utf8CharacterAt(text, at);
    return character.code >= 0x80 ? character.length : 0;
}

std::uint32_t lineOf(const toml::node& node)
{
    return std::max<std::uint32_t>(node.source().begin.line, 1);
}

// One read of a job: where its paths are taken from, and the first problem found in file order.
struct Reader {
    std::string name;    // the job file's name, for messages
    std::string folder;  // the job file's folder with its separator; empty for the current one
    std::optional<std::pair<std::uint32_t, std::string>> first;

    void fail(std::uint32_t line, std::string text)
    {
        if (!first || line < first->first) first.emplace(line, std::move(text));
    }
    void fail(const toml::node& at, std::string text) { fail(lineOf(at), std::move(text)); }
    std::string at(std::uint32_t line) const { return name + ":" + std::to_string(line) + ": "; }
};

// Reports each key of the table that is not known at that place; `where` is "" for the top level,
// else "terrain 2 " and the like.
void checkKeys(Reader& reader, const toml::table& table, std::span<const std::string_view> known, const std::string& where)
{
    for (auto&& [key, value] : table) {
        if (std::find(known.begin(), known.end(), key.str()) != known.end()) continue;
        std::string text = where.empty() ? "unknown key " : where + ": unknown key ";
        text += printable(key.str().substr(0, 2 * kShownBytes));
        const bool jobKey = !where.empty() && key.str() != "terrain" &&
                            std::find(kJobKeys.begin(), kJobKeys.end(), key.str()) != kJobKeys.end();
        const bool maskKey = where.starts_with("terrain ") && where.find(' ', 8) == std::string::npos &&
                             std::find(kGeneratedMaskKeys.begin(), kGeneratedMaskKeys.end(), key.str()) != kGeneratedMaskKeys.end() &&
                             key.str() != "frames" && key.str() != "variants";
        if (jobKey)
            text += " (a key of the whole job: write it above the first [[terrain]], or TOML gives it to the table above it)";
        else if (maskKey)
            text += " (a key of generated masks: write it inside masks = { generate = ... })";
        else if (const auto nearest = nearestKey(key.str(), known))
            text += " (did you mean " + std::string(*nearest) + "?)";
        const std::uint32_t keyLine = key.source().begin.line;
        reader.fail(keyLine > 0 ? keyLine : lineOf(value), std::move(text));
    }
}

// A non-empty string without zero characters, or nothing after a report.
std::optional<std::string> textValue(Reader& reader, const toml::node& node, const std::string& key, const char* expected)
{
    const auto* text = node.as_string();
    if (!text) {
        reader.fail(node, key + " must be " + expected + ", not " + shown(node));
        return std::nullopt;
    }
    if (text->get().empty()) {
        reader.fail(node, key + " must not be empty");
        return std::nullopt;
    }
    // A zero byte would end the name at the file system.
    if (text->get().find('\0') != std::string::npos) {
        reader.fail(node, key + " must not hold a zero character");
        return std::nullopt;
    }
    return text->get();
}

// A path against the job file's folder unless absolute.
std::string resolved(const Reader& reader, const std::string& path)
{
    return IsAbsolutePath(path) ? path : reader.folder + path;
}

// An image path: where it was written goes into origin. A folder is refused here, where its
// line is known.
void imagePath(Reader& reader, const toml::node& node, const std::string& key, std::string& path, ImageOrigin& origin)
{
    const std::optional<std::string> written = textValue(reader, node, key, "a file name in quotes");
    if (!written) return;
    path = resolved(reader, *written);
    origin = {reader.at(lineOf(node)) + key, *written};
    if (OpenFolderListing(path)) reader.fail(node, key + ": " + quoted(*written) + " is a folder, not an image file");
}

// A whole number from `least` to `most`, or nothing after a report.
std::optional<std::int64_t> wholeNumber(Reader& reader, const toml::node& node, const std::string& key, std::int64_t least, std::int64_t most)
{
    const auto* number = node.as_integer();
    if (!number || number->get() < least || number->get() > most) {
        reader.fail(node, key + " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most) + ", not " + shown(node));
        return std::nullopt;
    }
    return number->get();
}

// An image path, or a list of 1 to kMostVariants of them, one for each variant (JobVariants):
// item 0 goes into `path` and `origin`, all of a list into `list`.
void imagePaths(Reader& reader, const toml::node& node, const std::string& key, std::string& path, ImageOrigin& origin,
                VariantFiles& list)
{
    const auto* items = node.as_array();
    if (!items) {
        imagePath(reader, node, key, path, origin);
        return;
    }
    if (items->empty() || items->size() > static_cast<std::size_t>(kMostVariants)) {
        reader.fail(node, key + " must list 1 to " + std::to_string(kMostVariants) + " files, one for each variant, not " +
                              std::to_string(items->size()));
        return;
    }
    for (std::size_t n = 0; n < items->size(); ++n) {
        std::string item;
        ImageOrigin itemOrigin;
        imagePath(reader, (*items)[n], key + "[" + std::to_string(n + 1) + "]", item, itemOrigin);
        list.paths.push_back(item);
        list.origins.push_back(itemOrigin);
    }
    path = list.paths.front();
    origin = list.origins.front();
}

// Whether a key of the table that is not known there looks like `wanted`: then the unknown key's
// "did you mean" says more than that `wanted` is missing.
bool misspelt(const toml::table& table, std::string_view wanted, std::span<const std::string_view> known)
{
    for (auto&& [key, value] : table)
        if (std::find(known.begin(), known.end(), key.str()) == known.end() && nearestKey(key.str(), known) == wanted) return true;
    return false;
}

// A number from `least` to `most` (an integer or a floating-point one) in thousandths, or
// nothing after a report.
std::optional<int> thousandths(Reader& reader, const toml::node& node, const std::string& key, double least, double most)
{
    const std::optional<double> value = node.value<double>();
    if (!value || !node.is_number() || !(*value >= least && *value <= most)) {
        reader.fail(node, key + " must be a number from " + shownFraction(least) + " to " + shownFraction(most) + ", not " + shown(node));
        return std::nullopt;
    }
    return static_cast<int>(*value * 1000.0 + 0.5);
}

// masks = { generate = "wavy", seed = 7, roughness = 0.5, crossing = 0.5, soft = 4, animate = true }:
// masks made from a style, of tile A's size, instead of files. A soft border mixes the tiles: the
// job blends. With animate the border moves from frame to frame (GeneratedMasks::animate).
// Where a terrain's masks go: terrain 2's in the job itself, an upper terrain's in its own entry.
struct MaskTarget {
    std::array<std::string, 3>& paths;
    ImageOrigin* origins;  // the three masks' origins
    std::optional<GeneratedMasks>& generated;
    std::array<VariantFiles, 3>& lists;  // each key's files when it lists several
    int& strip;                          // the frames in each drawn mask file
};

void readGeneratedMasks(Reader& reader, const toml::table& masks, const std::string& label, MaskTarget job)
{
    checkKeys(reader, masks, kGeneratedMaskKeys, label + " masks");
    GeneratedMasks made;
    const std::string key = label + " masks.";
    const toml::node& style = *masks.get("generate");
    const auto* name = style.as_string();
    if (name && name->get() == "straight") made.style = MaskStyle::straight;
    else if (name && name->get() == "wavy") made.style = MaskStyle::wavy;
    else if (name && name->get() == "ragged") made.style = MaskStyle::ragged;
    else reader.fail(style, key + "generate must be \"straight\", \"wavy\" or \"ragged\", not " + shown(style));
    if (const toml::node* seed = masks.get("seed")) {
        const auto* number = seed->as_integer();
        if (!number || number->get() < 0 || number->get() > kMostSeed)
            reader.fail(*seed, key + "seed must be a whole number from 0 to " + std::to_string(kMostSeed) + ", not " + shown(*seed));
        else
            made.seed = number->get();
    }
    if (const toml::node* roughness = masks.get("roughness"))
        made.roughness = thousandths(reader, *roughness, key + "roughness", 0.0, 1.0).value_or(made.roughness);
    if (const toml::node* crossing = masks.get("crossing"))
        made.crossing = thousandths(reader, *crossing, key + "crossing", 0.2, 0.8).value_or(made.crossing);
    if (const toml::node* soft = masks.get("soft")) {
        const auto* number = soft->as_integer();
        if (!number || number->get() < 0 || number->get() > kMostSoft)
            reader.fail(*soft, key + "soft must be a whole number from 0 to " + std::to_string(kMostSoft) + ", not " + shown(*soft));
        else
            made.soft = static_cast<int>(number->get());
    }
    if (const toml::node* variants = masks.get("variants"))
        made.variants = static_cast<int>(wholeNumber(reader, *variants, key + "variants", 1, kMostVariants).value_or(1));
    if (const toml::node* animate = masks.get("animate")) {
        if (const auto* truth = animate->as_boolean())
            made.animate = truth->get();
        else
            reader.fail(*animate, key + "animate must be true or false, not " + shown(*animate));
    }
    // A moving border's loop: its own count, or the job's strips' (setFrameCount) once they are read.
    if (const toml::node* frames = masks.get("frames")) {
        made.frames = static_cast<int>(wholeNumber(reader, *frames, key + "frames", 2, kMostFrames).value_or(1));
        if (!made.animate) reader.fail(*frames, key + "frames is for a border that moves: add animate = true");
    }
    job.generated = made;
}

void readMasks(Reader& reader, const toml::node& node, const std::string& label, std::optional<bool> isometric, MaskTarget job)
{
    const auto* masks = node.as_table();
    if (!masks) {
        reader.fail(node, label + " masks must be a table of west, south_west and north_west, not " + shown(node));
        return;
    }
    if (masks->contains("generate")) {
        readGeneratedMasks(reader, *masks, label, job);
        return;
    }
    checkKeys(reader, *masks, kMaskKeys, label + " masks");
    if (const toml::node* frames = masks->get("frames"))
        job.strip = static_cast<int>(wholeNumber(reader, *frames, label + " masks.frames", 1, kMostFrames).value_or(1));
    for (std::size_t n = 0; n < 3; ++n) {
        const std::string key = label + " masks." + std::string(kMaskKeys[n]);
        const toml::node* mask = masks->get(kMaskKeys[n]);
        const bool square = isometric == false;
        if (n == 2 && square) {
            if (mask) reader.fail(*mask, key + " is for isometric jobs only");
            continue;
        }
        if (mask)
            imagePaths(reader, *mask, key, job.paths[n], job.origins[n], job.lists[n]);
        else if ((n < 2 || isometric == true) && !misspelt(*masks, kMaskKeys[n], kMaskKeys))
            reader.fail(node, key + " is missing" + (n == 2 ? ": isometric jobs need it" : ""));
    }
}

// weights = [6, 3, 1]: one number of 0 or more for each of the terrain's tile files, not all 0.
void readWeights(Reader& reader, const toml::node& node, const std::string& label, std::size_t files, std::vector<double>& weights)
{
    const std::string key = label + " weights";
    const auto* items = node.as_array();
    if (!items) {
        reader.fail(node, key + " must be a list of numbers, one for each tile file, not " + shown(node));
        return;
    }
    if (items->size() != files) {
        reader.fail(node, key + " lists " + std::to_string(items->size()) + (items->size() == 1 ? " number for " : " numbers for ") + std::to_string(files) +
                              (files == 1 ? " tile file" : " tile files") + ": one for each");
        return;
    }
    double sum = 0;
    for (std::size_t n = 0; n < items->size(); ++n) {
        const toml::node& item = (*items)[n];
        const std::optional<double> value = item.value<double>();
        if (!value || !item.is_number() || !(*value >= 0) || *value > 1e9) {
            reader.fail(item, key + "[" + std::to_string(n + 1) + "] must be a number from 0 to 1000000000, not " + shown(item));
            return;
        }
        weights.push_back(*value);
        sum += *value;
    }
    if (sum <= 0) reader.fail(node, key + " are all 0: at least one tile file must be placed");
}

// Terrain n (from 1): the bottom one gives tile A, the second tile B and the masks, each one
// after them an upper terrain over the terrains before it.
void readTerrain(Reader& reader, const toml::node& node, int n, std::optional<bool> isometric, JobSpec& job)
{
    const std::string label = "terrain " + std::to_string(n);
    const auto* terrain = node.as_table();
    if (!terrain) {
        reader.fail(node, label + " must be a table, not " + shown(node));
        return;
    }
    UpperTerrain* upper = n > 2 ? &job.upperTerrains.emplace_back() : nullptr;
    JobVariants& variants = job.variants;
    variants.tiles.resize(static_cast<std::size_t>(n));
    variants.weights.resize(static_cast<std::size_t>(n));
    variants.masks.resize(static_cast<std::size_t>(n));
    VariantFiles& tiles = variants.tiles.back();
    job.frames.tileStrips.resize(static_cast<std::size_t>(n), 1);
    job.frames.maskStrips.resize(static_cast<std::size_t>(n), 1);
    if (const toml::node* frames = terrain->get("frames"))
        job.frames.tileStrips.back() = static_cast<int>(wholeNumber(reader, *frames, label + " frames", 1, kMostFrames).value_or(1));
    checkKeys(reader, *terrain, kTerrainKeys, label);
    if (const toml::node* name = terrain->get("name")) {
        std::optional<std::string> text = textValue(reader, *name, label + " name", "a name in quotes");
        const std::optional<std::string> fault = text ? terrainNameFault(*text) : std::nullopt;
        if (fault)
            reader.fail(*name, label + " name " + *fault);
        else if (text)
            (upper ? upper->name : n == 1 ? job.terrainAName : job.terrainBName) = std::move(*text);
    }
    if (const toml::node* tile = terrain->get("tile"))
        imagePaths(reader, *tile, label + " tile", upper ? upper->tilePath : n == 1 ? job.tileAPath : job.tileBPath,
                   upper ? upper->imageOrigins[0] : job.imageOrigins[n - 1], tiles);
    else if (!misspelt(*terrain, "tile", kTerrainKeys))
        reader.fail(node, label + " tile is missing");
    if (const toml::node* weights = terrain->get("weights")) readWeights(reader, *weights, label, std::max<std::size_t>(tiles.paths.size(), 1), variants.weights.back());
    const toml::node* masks = terrain->get("masks");
    if (n == 2 && !masks && !misspelt(*terrain, "masks", kTerrainKeys)) reader.fail(node, label + " masks is missing");
    if (n == 1 && masks) reader.fail(*masks, label + " masks: the bottom terrain takes none; they belong to the terrain over it");
    if (n == 2 && masks)
        readMasks(reader, *masks, label, isometric,
                  {job.maskPath, &job.imageOrigins[2], job.generatedMasks, variants.masks.back(), job.frames.maskStrips.back()});
    if (upper && masks) {
        upper->ownMasks = true;
        readMasks(reader, *masks, label, isometric,
                  {upper->maskPath, &upper->imageOrigins[1], upper->generatedMasks, variants.masks.back(), job.frames.maskStrips.back()});
    }
}

// The set's frames: the least common multiple of every strip's and moving border's count (a
// border without a count of its own takes the strips', or kDefaultBorderFrames), at most
// kMostFrames; and frame_ms, one duration for every frame or one for each.
constexpr int kDefaultBorderFrames = 8;

// Where a set's frames come from, as a message names them: "terrain 2 frames = 3, terrain 3's
// moving border of 8".
std::string framesFrom(const JobSpec& job)
{
    std::vector<std::string> parts;
    for (std::size_t t = 0; t < job.frames.tileStrips.size(); ++t) {
        const std::string terrain = "terrain " + std::to_string(t + 1);
        if (job.frames.tileStrips[t] > 1) parts.push_back(terrain + " frames = " + std::to_string(job.frames.tileStrips[t]));
        if (t < job.frames.maskStrips.size() && job.frames.maskStrips[t] > 1)
            parts.push_back(terrain + " masks.frames = " + std::to_string(job.frames.maskStrips[t]));
        const std::optional<GeneratedMasks>* made = t == 1 ? &job.generatedMasks : t >= 2 ? &job.upperTerrains[t - 2].generatedMasks : nullptr;
        if (made && *made && (*made)->animate) parts.push_back(terrain + "'s moving border of " + std::to_string((*made)->frames));
    }
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k) text += (k == 0 ? "" : ", ") + parts[k];
    return text;
}

void readFrames(Reader& reader, const toml::table& root, JobSpec& job)
{
    std::vector<std::optional<GeneratedMasks>*> borders = {&job.generatedMasks};
    for (UpperTerrain& upper : job.upperTerrains) borders.push_back(&upper.generatedMasks);
    // The strips' frames alone, without the moving borders.
    JobSpec strips = job;
    if (strips.generatedMasks) strips.generatedMasks->animate = false;
    for (UpperTerrain& upper : strips.upperTerrains)
        if (upper.generatedMasks) upper.generatedMasks->animate = false;
    const int stripFrames = setFrameCount(strips);
    for (std::optional<GeneratedMasks>* made : borders)
        if (*made && (*made)->animate && (*made)->frames <= 1) (*made)->frames = stripFrames > 1 ? stripFrames : kDefaultBorderFrames;
    const int frames = setFrameCount(job);
    const toml::node* durations = root.get("frame_ms");
    if (frames > kMostFrames) {
        std::vector<int> counts;
        for (const int n : job.frames.tileStrips) counts.push_back(n);
        for (const int n : job.frames.maskStrips) counts.push_back(n);
        for (std::optional<GeneratedMasks>* made : borders)
            if (*made && (*made)->animate) counts.push_back((*made)->frames);
        std::sort(counts.begin(), counts.end());
        counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
        std::string named;
        for (std::size_t k = 0; k < counts.size(); ++k)
            if (counts[k] > 1) named += (named.empty() ? "" : k + 1 == counts.size() ? " and " : ", ") + std::to_string(counts[k]);
        const std::string many = frames > kMostCountedFrames ? "more than " + std::to_string(kMostCountedFrames) : std::to_string(frames);
        reader.fail(1, "the set would have " + many + " frames, the least common multiple of " + named +
                           ", and a set has at most " + std::to_string(kMostFrames));
        return;
    }
    job.frames.count = frames;
    if (frames == 1) {
        if (durations) reader.fail(*durations, "frame_ms is for a set that moves: no terrain has frames and no border animates");
        return;
    }
    job.frames.durationsMs.assign(static_cast<std::size_t>(frames), kDefaultFrameMs);
    if (!durations) return;
    if (const auto* list = durations->as_array()) {
        if (list->size() != static_cast<std::size_t>(frames)) {
            reader.fail(*durations, "frame_ms lists " + std::to_string(list->size()) + " durations for the set's " + std::to_string(frames) +
                                        " frames (" + framesFrom(job) + "): one for each, or one number for all");
            return;
        }
        for (std::size_t k = 0; k < list->size(); ++k)
            if (const std::optional<std::int64_t> ms = wholeNumber(reader, (*list)[k], "frame_ms[" + std::to_string(k + 1) + "]", 1, kMostFrameMs))
                job.frames.durationsMs[k] = static_cast<int>(*ms);
        return;
    }
    if (const std::optional<std::int64_t> ms = wholeNumber(reader, *durations, "frame_ms", 1, kMostFrameMs))
        job.frames.durationsMs.assign(static_cast<std::size_t>(frames), static_cast<int>(*ms));
}

// The variants of a job that does not say: as many as its longest list.
int longestList(const JobSpec& job)
{
    std::size_t most = 1;
    for (const VariantFiles& tiles : job.variants.tiles) most = std::max(most, tiles.paths.size());
    for (const auto& keys : job.variants.masks)
        for (const VariantFiles& masks : keys) most = std::max(most, masks.paths.size());
    if (job.generatedMasks) most = std::max(most, static_cast<std::size_t>(job.generatedMasks->variants));
    for (const UpperTerrain& upper : job.upperTerrains)
        if (upper.generatedMasks) most = std::max(most, static_cast<std::size_t>(upper.generatedMasks->variants));
    return static_cast<int>(most);
}

// The job file's name without ".quilt.toml" (or its last extension), beside it.
std::optional<std::string> defaultOutput(const Reader& reader)
{
    std::string stem = reader.name;
    if (stem.ends_with(kJobEnding))
        stem.resize(stem.size() - kJobEnding.size());
    else if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    else
        return std::nullopt;
    if (stem.empty()) return std::nullopt;
    return reader.folder + stem;
}

void readTable(Reader& reader, const toml::table& root, JobSpec& job)
{
    checkKeys(reader, root, kJobKeys, "");
    std::optional<bool> isometric;
    if (const toml::node* shape = root.get("shape")) {
        const auto* text = shape->as_string();
        if (text && (text->get() == "square" || text->get() == "isometric"))
            isometric = text->get() == "isometric";
        else
            reader.fail(*shape, "shape must be \"square\" or \"isometric\", not " + shown(*shape));
    } else if (!misspelt(root, "shape", kJobKeys)) {
        reader.fail(1, "shape is missing: \"square\" or \"isometric\"");
    }
    job.isometric = isometric == true ? 1 : 0;

    if (const toml::node* rowShift = root.get("row_shift")) {
        const auto* number = rowShift->as_integer();
        if (!number || (number->get() != 0 && number->get() != 1))
            reader.fail(*rowShift, "row_shift must be 0 or 1, not " + shown(*rowShift));
        else if (number->get() == 1 && isometric == false)
            reader.fail(*rowShift, "row_shift = 1 is for isometric jobs only");
        else
            job.rowShift = static_cast<std::int32_t>(number->get());
    }

    if (const toml::node* blend = root.get("blend")) {
        if (const auto* truth = blend->as_boolean())
            job.blend = truth->get();
        else
            reader.fail(*blend, "blend must be true or false, not " + shown(*blend));
    }

    // Textures stay in place unless the job asks for the classic turned composition.
    job.textures = Textures::inPlace;
    if (const toml::node* textures = root.get("textures")) {
        const auto* text = textures->as_string();
        if (text && (text->get() == "in_place" || text->get() == "turned"))
            job.textures = text->get() == "turned" ? Textures::turned : Textures::inPlace;
        else
            reader.fail(*textures, "textures must be \"in_place\" or \"turned\", not " + shown(*textures));
    }

    if (const toml::node* output = root.get("output")) {
        if (const std::optional<std::string> name = textValue(reader, *output, "output", "a folder name in quotes"))
            job.outputName = resolved(reader, *name);
    } else if (const std::optional<std::string> name = defaultOutput(reader)) {
        job.outputName = *name;
    } else if (!misspelt(root, "output", kJobKeys)) {
        reader.fail(1, "output is missing, and the job file's name has no .quilt.toml to take it from");
    }
    job.createOutputParents = true;

    const toml::node* variantCount = root.get("variants");
    if (variantCount) job.variants.count = static_cast<int>(wholeNumber(reader, *variantCount, "variants", 1, kMostVariants).value_or(1));
    if (const toml::node* seed = root.get("variant_seed"))
        job.variants.seed = static_cast<std::uint32_t>(wholeNumber(reader, *seed, "variant_seed", 0, kMostSeed).value_or(0));

    const toml::node* terrains = root.get("terrain");
    if (!terrains) {
        if (!misspelt(root, "terrain", kJobKeys)) reader.fail(1, "terrain is missing: a job takes 2 to " + std::to_string(kMostTerrains) + " [[terrain]] tables");
        return;
    }
    const auto* list = terrains->as_array();
    if (!list) {
        reader.fail(*terrains, "terrain must be an array of tables ([[terrain]]), not " + shown(*terrains));
        return;
    }
    const std::string counted = std::to_string(list->size());
    if (list->size() > static_cast<std::size_t>(kMostTerrains))
        reader.fail((*list)[kMostTerrains], "a job takes 2 to " + std::to_string(kMostTerrains) + " [[terrain]] tables, not " + counted);
    else if (list->size() < 2)
        reader.fail(*terrains, "a job takes 2 to " + std::to_string(kMostTerrains) + " [[terrain]] tables, not " + counted);
    for (std::size_t n = 0; n < std::min<std::size_t>(list->size(), kMostTerrains); ++n)
        readTerrain(reader, (*list)[n], static_cast<int>(n) + 1, isometric, job);
    // Soft generated borders of any terrain mix the tiles: the job blends.
    const auto softFrom = [&]() -> std::optional<int> {
        if (job.generatedMasks && job.generatedMasks->soft > 0) return 2;
        for (std::size_t n = 0; n < job.upperTerrains.size(); ++n) {
            const std::optional<GeneratedMasks>& made = job.upperTerrains[n].generatedMasks;
            if (made && made->soft > 0) return static_cast<int>(n) + 3;
        }
        return std::nullopt;
    }();
    if (softFrom) {
        const toml::node* blend = root.get("blend");
        if (blend && blend->is_boolean() && !job.blend)
            reader.fail(*blend, "blend = false, but the soft borders of terrain " + std::to_string(*softFrom) + " masks.soft mix the tiles");
        job.blend = true;
    }
    if (!variantCount) job.variants.count = longestList(job);
    readFrames(reader, root, job);
    if (reader.first) return;
    // Empty lists say "one file" to the variants, as a job without lists has.
    const std::string unplaced = variantWeightFault(job);
    if (!unplaced.empty()) reader.fail(variantCount ? lineOf(*variantCount) : lineOf(*terrains), unplaced);
}

}  // namespace

Result<JobSpec> readTomlJob(const std::string& path)
{
    Reader reader{.name = fileName(path), .folder = path.substr(0, path.size() - fileName(path).size()), .first = {}};
    const FileStamp stamp = StampFile(path);
    if (stamp.size > kTomlJobLimit)
        return Failure{reader.name + ": " + std::to_string(stamp.size) + " bytes, more than a job file's 1 MiB"};
    // What reading finds decides: an empty file is an empty job, anything else that reads
    // nothing says why.
    FileNotRead why;
    const PixelVector<std::uint8_t> bytes = readWholeFile(path, kTomlJobLimit, &why);
    if (bytes.empty() && why.what != UnreadFile::empty) return cannotOpenJobFile(path, why);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const ParsedToml parsed = parseToml(text);
    if (!parsed.table)
        return Failure{reader.name + ":" + std::to_string(parsed.line) + ":" + std::to_string(parsed.column) + ": " + printable(parsed.problem)};
    JobSpec job;
    readTable(reader, *parsed.table, job);
    if (reader.first) return Failure{reader.at(reader.first->first) + reader.first->second};
    return job;
}

std::optional<std::string> tomlBasicString(std::string_view text)
{
    std::string written(1, '"');
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            const std::size_t length = characterLength(text, i);
            if (length == 0) return std::nullopt;
            written.append(text.substr(i, length));
            i += length;
            continue;
        }
        ++i;
        switch (byte) {
        case '"': written += "\\\""; break;
        case '\\': written += "\\\\"; break;
        case '\b': written += "\\b"; break;
        case '\t': written += "\\t"; break;
        case '\n': written += "\\n"; break;
        case '\f': written += "\\f"; break;
        case '\r': written += "\\r"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", byte);
                written += escaped;
            } else {
                written += static_cast<char>(byte);
            }
        }
    }
    return written + '"';
}

namespace {

// A value as a message shows it: the bytes that are not UTF-8 as \\x and their code too.
std::string shownBytes(std::string_view text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = characterLength(text, i);
        if (length > 0) {
            shown.append(text.substr(i, length));
            i += length;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i++]);
        if (byte < 0x80) {
            shown += printable(std::string_view(text).substr(i - 1, 1));
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        shown += escaped;
    }
    return shown;
}

}  // namespace

Result<std::string> tomlJobText(const JobSpec& job, const std::vector<std::string>& comments)
{
    std::optional<std::string> problem;
    const auto string = [&problem](const std::string& value, const char* what) {
        std::optional<std::string> written = tomlBasicString(value);
        if (!problem && value.empty()) problem = std::string(what) + " is empty";
        if (!problem && !written) problem = std::string(what) + " '" + shownBytes(value) + "' is not UTF-8, which a TOML job cannot hold";
        return written.value_or("\"\"");
    };
    const bool isometric = job.isometric != 0;
    std::string text;
    for (const std::string& comment : comments) text += "# " + comment + "\n";
    text += std::string("shape = \"") + (isometric ? "isometric" : "square") + "\"\n";
    if (isometric) text += std::string("row_shift = ") + (job.rowShift != 0 ? "1" : "0") + "\n";
    if (job.blend) text += "blend = true\n";
    // A classic job's composition turns the textures with the masks; its TOML twin says so.
    if (job.textures == Textures::turned) text += "textures = \"turned\"\n";
    text += "output = " + string(job.outputName, "the output") + "\n";
    const auto terrain = [&](const std::string& name, const std::string& tile, const char* what) {
        text += "\n[[terrain]]\n";
        // A name the reader would refuse is not written either.
        const std::optional<std::string> fault = terrainNameFault(name);
        if (!problem && fault) problem = "a terrain's name '" + shownBytes(name) + "' " + *fault;
        if (!name.empty()) text += "name = " + string(name, "a terrain's name") + "\n";
        text += "tile = " + string(tile, what) + "\n";
    };
    terrain(job.terrainAName, job.tileAPath, "tile A");
    terrain(job.terrainBName, job.tileBPath, "tile B");
    const auto masks = [&](const std::array<std::string, 3>& paths) {
        text += "masks = { west = " + string(paths[0], "mask 0") + ", south_west = " + string(paths[1], "mask 1");
        if (isometric) text += ", north_west = " + string(paths[2], "mask 2");
        text += " }\n";
    };
    masks(job.maskPath);
    // Upper terrains: their own masks, drawn or generated, or none to take the ones below.
    for (const UpperTerrain& upper : job.upperTerrains) {
        terrain(upper.name, upper.tilePath, "a terrain's tile");
        if (!upper.ownMasks) continue;
        if (!upper.generatedMasks) {
            masks(upper.maskPath);
            continue;
        }
        const GeneratedMasks& made = *upper.generatedMasks;
        static constexpr const char* kStyles[] = {"straight", "wavy", "ragged"};
        const auto fraction = [](int thousandths) {
            std::string digits = std::to_string(thousandths % 1000);
            return std::to_string(thousandths / 1000) + "." + std::string(3 - digits.size(), '0') + digits;
        };
        text += std::string("masks = { generate = \"") + kStyles[static_cast<int>(made.style)] + "\", seed = " +
                std::to_string(made.seed) + ", roughness = " + fraction(made.roughness) + ", crossing = " +
                fraction(made.crossing) + ", soft = " + std::to_string(made.soft) + (made.animate ? ", animate = true" : "") + " }\n";
    }
    if (problem) return Failure{*problem};
    return text;
}
