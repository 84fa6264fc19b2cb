// The TOML job: what it reads into the job, its one-line errors, and that it makes the very files
// a classic job naming the same images makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/job_file.h"
#include "app/toml_job.h"
#include "image/bmp_write.h"
#include "platform/folders.h"
#include "synth/sources.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_builder.h"
#include "tests/support/run_program.h"
#include "tests/synth/synth_pictures.h"

namespace {

namespace fs = std::filesystem;
using fixtures::folderFiles;
using fixtures::TempDir;
using fixtures::writeFile;

// Every field of the job on one line each, so that a difference shows as text.
std::string described(const JobSpec& job)
{
    // One line per field, so a mismatch points at the field that differs. For the second terrain
    // only mask paths appear here, not generated masks, and an upper terrain's animate flag is not
    // printed either. Tests of those fields have to look at the job itself. When a field of
    // JobSpec is not added here, comparisons through this text can't notice a change in it.
    std::string text = "tiles " + job.tileAPath + " | " + job.tileBPath + "\nmasks " + job.maskPath[0] + " | " +
                       job.maskPath[1] + " | " + job.maskPath[2] + "\noutput " + job.outputName +
                       (job.createOutputParents ? " (parents made)" : "") + "\nisometric " + std::to_string(job.isometric) +
                       " row shift " + std::to_string(job.rowShift) +
                       (job.blend ? " blend" : "") + "\nnames " + job.terrainAName + " | " + job.terrainBName + "\n";
    // An origin without a written path still gets a line, so the mask that a square job doesn't
    // name shows up as a bare "from ". DefaultsOfASquareJob expects that bare line at the end of
    // its text.
    for (const ImageOrigin& origin : job.imageOrigins) text += "from " + origin.at + (origin.written.empty() ? "" : " = " + origin.written) + "\n";
    for (const UpperTerrain& upper : job.upperTerrains) {
        // With own masks the paths follow "masks "; without them "masks below" is followed
        // directly by the separators. An unnamed terrain that takes the masks below it therefore
        // reads "name  masks below |  | ", with two spaces after "name" because the empty name
        // stands between them.
        text += "upper " + upper.tilePath + " name " + upper.name + (upper.ownMasks ? " masks " : " masks below") +
                upper.maskPath[0] + " | " + upper.maskPath[1] + " | " + upper.maskPath[2] + "\n";
        // Generated masks add a second, indented line. The style is printed as its enum number,
        // where "ragged" is 2, and roughness and crossing as thousandths, so 0.25 in the TOML
        // shows as 250.
        if (upper.generatedMasks)
            text += "  generated " + std::to_string(static_cast<int>(upper.generatedMasks->style)) + " seed " +
                    std::to_string(upper.generatedMasks->seed) + " roughness " + std::to_string(upper.generatedMasks->roughness) +
                    " crossing " + std::to_string(upper.generatedMasks->crossing) + " soft " + std::to_string(upper.generatedMasks->soft) + "\n";
        // Unlike the job's own origins above, empty ones are skipped here. An upper terrain that
        // takes the masks below or generates its own therefore lists only its tile.
        for (const ImageOrigin& origin : upper.imageOrigins)
            if (!origin.at.empty()) text += "  from " + origin.at + " = " + origin.written + "\n";
    }
    return text;
}

// The description without where each image was named.
std::string withoutOrigins(const std::string& described)
{
    // Each line must end in a line break, as described() writes them. Without the last one, find
    // would give npos and end + 1 would wrap round to 0, so the loop would begin again at the
    // start of the text and never finish.
    std::string kept;
    std::size_t at = 0;
    while (at < described.size()) {
        const std::size_t end = described.find('\n', at);
        const std::string line = described.substr(at, end - at + 1);
        // The match is made anywhere in the line, which also catches the indented "  from " lines
        // of upper terrains. A path or name containing "from " would make its whole line vanish
        // from the comparison, so test jobs that go through this function must not use one.
        if (line.find("from ") == std::string::npos) kept += line;
        at = end + 1;
    }
    return kept;
}

// Jobs are read from a folder below the current one, so that every message must drop the folder.
const std::string kJobPath = std::string("jobs") + kPathSeparator + "grass.quilt.toml";

// Writes the text to a real file and reads it through readJob, so the tests cover the same entry
// point as a job on disk. The path is relative, so the caller needs a live TempDir, which makes
// its folder the current one. Calls with the same path replace the file, which lets the
// table-driven tests run many texts in one folder.
Result<JobSpec> readText(const std::string& text, const std::string& path = kJobPath)
{
    // Made even when the path given lies in the current folder; an existing folder is no error, so
    // repeated calls are fine.
    fs::create_directories("jobs");
    writeFile(path, text);
    return readJob(path);
}

// Two terrains of a square job, from line 2 on: [[terrain]] on lines 2 and 5, the masks on line 7.
std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int n = 0; n < times; ++n) all += text;
    return all;
}

const std::string kSquareTerrains =
    "[[terrain]]\ntile = \"a.png\"\n\n[[terrain]]\ntile = \"b.png\"\nmasks = { west = \"w.png\", south_west = \"sw.png\" }\n";

TEST(TomlJob, EveryKeyOfTheFormat)
{
    TempDir dir;
    const Result<JobSpec> job = readText(R"(shape = "isometric"          # "square" or "isometric"; required
row_shift = 1                # 0 or 1, isometric only; default 0
output = "out/grass-sand"    # output folder name
blend = true                 # soft borders; default false

[[terrain]]                  # the bottom one
name = "grass"
tile = "grass.png"

[[terrain]]
name = "sand"
tile = "sand.png"
masks = { west = "mask-west.png", south_west = "mask-southwest.png", north_west = "mask-northwest.png" }
)");
    ASSERT_TRUE(job) << job.error;
    const std::string in = std::string("jobs") + kPathSeparator;
    // Each path, the output's too, gains the job's folder in front with the platform's separator,
    // while the slash written inside "out/grass-sand" stays as it is. The origins keep the file
    // name without folder and the path as the job wrote it, since they serve the messages.
    EXPECT_EQ(described(*job), "tiles " + in + "grass.png | " + in + "sand.png\nmasks " + in + "mask-west.png | " + in +
                                   "mask-southwest.png | " + in + "mask-northwest.png\noutput " + in +
                                   "out/grass-sand (parents made)\nisometric 1 row shift 1 blend\nnames grass | sand\n"
                                   "from grass.quilt.toml:8: terrain 1 tile = grass.png\nfrom grass.quilt.toml:12: terrain 2 tile = sand.png\n"
                                   "from grass.quilt.toml:13: terrain 2 masks.west = mask-west.png\nfrom grass.quilt.toml:13: terrain 2 masks.south_west = mask-southwest.png\n"
                                   "from grass.quilt.toml:13: terrain 2 masks.north_west = mask-northwest.png\n");
}

// Defaults: no row shift, no names (the exports then name the terrains after their tiles), the
// output beside the job and named after it, and a square job never names mask 2.
// Terrains above the second: own masks drawn or generated, or none to take the ones below; the
// job writer writes them so that they read back the same.
TEST(TomlJob, TerrainsAboveTheSecond)
{
    TempDir dir;
    const Result<JobSpec> job = readText("shape = \"square\"\n" + kSquareTerrains +
                                         "[[terrain]]\nname = \"water\"\ntile = \"c.png\"\nmasks = { west = \"cw.png\", south_west = \"cs.png\" }\n"
                                         "[[terrain]]\ntile = \"d.png\"\n"
                                         "[[terrain]]\ntile = \"e.png\"\nmasks = { generate = \"ragged\", seed = 5, roughness = 0.25, soft = 3 }\n");
    ASSERT_TRUE(job) << job.error;
    const std::string j = std::string("jobs") + kPathSeparator;
    EXPECT_EQ(terrainCount(*job), 5);
    // The job has no blend key; soft = 3 on one upper terrain is enough to turn blending on for
    // the whole job.
    EXPECT_TRUE(job->blend);  // the soft borders of terrain 5
    const std::string upper = "upper " + j + "c.png name water masks " + j + "cw.png | " + j + "cs.png | \n"
                              "  from grass.quilt.toml:10: terrain 3 tile = c.png\n"
                              "  from grass.quilt.toml:11: terrain 3 masks.west = cw.png\n"
                              "  from grass.quilt.toml:11: terrain 3 masks.south_west = cs.png\n"
                              "upper " + j + "d.png name  masks below |  | \n"
                              "  from grass.quilt.toml:13: terrain 4 tile = d.png\n"
                              "upper " + j + "e.png name  masks  |  | \n"
                              "  generated 2 seed 5 roughness 250 crossing 500 soft 3\n"
                              "  from grass.quilt.toml:15: terrain 5 tile = e.png\n";
    const std::string text = described(*job);
    // Compares from the first "upper " to the end of the text, so the two lower terrains are left
    // to the other tests. That works because nothing in the lines before it contains "upper ".
    EXPECT_EQ(text.substr(text.find("upper ")), upper);
    // What a load reads and a live reload watches: every terrain's tile and drawn masks.
    EXPECT_EQ(sourcePaths(*job), (std::vector<std::string>{j + "a.png", j + "b.png", j + "w.png", j + "sw.png", j + "c.png",
                                                            j + "cw.png", j + "cs.png", j + "d.png", j + "e.png"}));

    const Result<std::string> written = tomlJobText(*job, {});
    ASSERT_TRUE(written) << written.error;
    // The written job is read from the current folder rather than from jobs, because its paths
    // already start with "jobs". Reading it from inside that folder would put the folder in front
    // a second time, giving jobs/jobs/a.png, and the comparison would fail.
    const Result<JobSpec> again = readText(*written, "grass.quilt.toml");
    ASSERT_TRUE(again) << again.error << "\n" << *written;
    // Origins are left out because the writer lays out the file in its own way: lines may move,
    // and the paths are now written with their folder. What must survive the round trip is the job
    // itself.
    EXPECT_EQ(withoutOrigins(described(*again)), withoutOrigins(text)) << *written;

    // A job whose name the reader would refuse is not written either: the first such name says why.
    JobSpec named = *job;
    // Two names are bad at once, a tab in terrain 3 and U+0001 in terrain 4, so that the test can
    // tell which one is reported. The message shows the tab as \x09, which keeps the raw character
    // out of it.
    named.upperTerrains[0].name = "deep\twater";
    named.upperTerrains[1].name = "rock\x01";
    const Result<std::string> refused = tomlJobText(named, {});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, "a terrain's name 'deep\\x09water' must not hold a control character (U+0009, a tab)");
}

// An upper terrain's generated masks that animate are written so, and read back so.
TEST(TomlJob, AnimatedGeneratedMasksAreWrittenBack)
{
    TempDir dir;
    const Result<JobSpec> job = readText("shape = \"square\"\n" + kSquareTerrains +
                                         "[[terrain]]\ntile = \"c.png\"\nmasks = { generate = \"wavy\", animate = true }\n"
                                         "[[terrain]]\ntile = \"d.png\"\nmasks = { generate = \"wavy\", animate = false }\n");
    ASSERT_TRUE(job) << job.error;
    const Result<std::string> written = tomlJobText(*job, {});
    ASSERT_TRUE(written) << written.error;
    // The search starts at "c.png" in the middle of the path, so the folder and separator in front
    // don't matter. It pins the exact form: defaults the job left out are written in full,
    // roughness and crossing with three decimals, and animate = true comes last.
    EXPECT_NE(written->find("c.png\"\nmasks = { generate = \"wavy\", seed = 1, roughness = 0.500, crossing = 0.500, soft = 0, animate = true }\n"),
              std::string::npos)
        << *written;
    // animate = false is the default and is left out when written, so the table must close right
    // after soft. The closing brace in the searched text is what proves that.
    EXPECT_NE(written->find("d.png\"\nmasks = { generate = \"wavy\", seed = 1, roughness = 0.500, crossing = 0.500, soft = 0 }\n"),
              std::string::npos)
        << *written;
    const Result<JobSpec> again = readText(*written, "grass.quilt.toml");
    ASSERT_TRUE(again) << again.error << "\n" << *written;
    // A fatal check, because the next lines index the vector: with fewer terrains they would read
    // past its end.
    ASSERT_EQ(again->upperTerrains.size(), 2u);
    // Each expectation tests that the masks exist before looking at animate, so a lost table fails
    // the test instead of reading an empty optional. These direct checks are needed because
    // described() does not print animate.
    EXPECT_TRUE(again->upperTerrains[0].generatedMasks && again->upperTerrains[0].generatedMasks->animate);
    EXPECT_TRUE(again->upperTerrains[1].generatedMasks && !again->upperTerrains[1].generatedMasks->animate);
}

TEST(TomlJob, DefaultsOfASquareJob)
{
    TempDir dir;
    const Result<JobSpec> job = readText("shape = \"square\"\n" + kSquareTerrains);
    ASSERT_TRUE(job) << job.error;
    const std::string in = std::string("jobs") + kPathSeparator;
    // With no output key, the name comes from the job file: jobs/grass.quilt.toml gives
    // jobs/grass, and the flag for making parent folders is set just as for a written output. The
    // third mask path is empty, and so is its origin, which gives the bare "from " at the end.
    EXPECT_EQ(described(*job), "tiles " + in + "a.png | " + in + "b.png\nmasks " + in + "w.png | " + in + "sw.png | \noutput " + in +
                                   "grass (parents made)\nisometric 0 row shift 0\nnames  | \nfrom grass.quilt.toml:3: terrain 1 tile = a.png\n"
                                   "from grass.quilt.toml:6: terrain 2 tile = b.png\nfrom grass.quilt.toml:7: terrain 2 masks.west = w.png\n"
                                   "from grass.quilt.toml:7: terrain 2 masks.south_west = sw.png\nfrom \n");
}

// A byte-order mark, CR LF line ends, tabs and comments are TOML like any other, and so is the
// same job written with inline tables or in another order.
TEST(TomlJob, LayoutsOfOneJobReadAlike)
{
    TempDir dir;
    const std::string plain = "shape = \"square\"\n" + kSquareTerrains;
    // The plain text is read first and serves as the reference, so the cases below are compared
    // with what the reader makes of it and not with a list of values written out by hand.
    const Result<JobSpec> expected = readText(plain);
    ASSERT_TRUE(expected) << expected.error;
    std::string crlf;
    // Turns each line feed into CR LF and copies other characters unchanged. The plain text has no
    // CR of its own, so none gets doubled.
    for (const char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The last case moves shape below the terrains and writes the masks with dotted keys inside an
    // inline table, so it shows that neither the order of top-level keys nor the style of table
    // changes the job.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" + plain},
        {"CR LF", crlf},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF" + crlf},
        {"tabs and comments", "\tshape\t=\t\"square\"\t# square tiles\n# the terrains\n" + kSquareTerrains},
        {"inline terrains, masks as a table",
         "terrain = [ { tile = \"a.png\" }, { tile = \"b.png\", masks.west = \"w.png\", masks.south_west = \"sw.png\" } ]\n"
         "shape = 'square'\n"},
    };
    for (const auto& c : cases) {
        const Result<JobSpec> job = readText(c.text);
        ASSERT_TRUE(job) << c.name << ": " << job.error;
        // The lines differ in the last case; the paths and the rest must not.
        JobSpec same = *job;
        // The reference's origins are put into each job before comparing, which takes line numbers
        // out of the test. Without this, the cases that add or join lines would differ although
        // they describe the same job.
        same.imageOrigins = expected->imageOrigins;
        EXPECT_EQ(described(same), described(*expected)) << c.name;
    }
}

// Two terrains whose keys are given: terrain 1's header on line 2 when a shape line comes first.
std::string twoTerrains(const std::string& first, const std::string& second)
{
    return "[[terrain]]\n" + first + "[[terrain]]\n" + second;
}

// Beyond ASCII in comments and in every kind of string, closing quotes that belong to the string
// and a line-ending backslash included.
TEST(TomlJob, NamesAndPathsBeyondAscii)
{
    TempDir dir;
    // Several string rules meet here. A backslash at a line's end swallows the break and the next
    // line's leading spaces, so terrain 1's name joins into one line. A break right after opening
    // triple quotes is dropped, so terrain 2's name holds none. Five closing quotes mean that two
    // belong to the string and three end it. The bytes are written as escapes, which makes the
    // test independent of this source file's encoding.
    const Result<JobSpec> job = readText(
        "# gr\xC3\xBCne Wiese \xC2\xA7\nshape = \"square\" # \xCC\xAA\noutput = '''out\n\xC2\xA7'''\n"
        "[[terrain]]\nname = \"\"\"Wiese \\\n   gr\xC3\xBCn \xC2\xA7\"\"\"\"\"\ntile = 'gr\xC3\xBCn.png'\n"
        "[[terrain]]\nname = '''\nW\xC3\xBCste \xC2\xA7'''''\ntile = \"s\\u00E4nd \xCC\xAA.png\"\n"
        "masks = { west = \"w.png\", south_west = \"sw.png\" }\n");
    ASSERT_TRUE(job) << job.error;
    EXPECT_EQ(job->terrainAName, "Wiese gr\xC3\xBCn \xC2\xA7\"\"");
    EXPECT_EQ(job->terrainBName, "W\xC3\xBCste \xC2\xA7''");
    // The break inside the output's string is kept, unlike the one that opens terrain 2's name. An
    // output may hold a line break, while a terrain name with one is refused, as the cases of the
    // next test show.
    EXPECT_EQ(job->outputName, "jobs" + std::string(1, kPathSeparator) + "out\n\xC2\xA7");
    EXPECT_EQ(job->tileAPath, "jobs" + std::string(1, kPathSeparator) + "gr\xC3\xBCn.png");
    EXPECT_EQ(job->tileBPath, "jobs" + std::string(1, kPathSeparator) + "s\xC3\xA4nd \xCC\xAA.png");
}

// Hostile and mistaken input: each a one-line message that names the file (without its folder)
// and the line, or the line and column for a TOML syntax error; the size cap alone names no line.
TEST(TomlJob, MistakesAreOneLineWithTheirLine)
{
    TempDir dir;
    // A real folder beside the job, for the case whose tile names "tiles": the reader can only say
    // that it is a folder if it exists.
    fs::create_directories("jobs/tiles");
    // Small pieces of one line each, so that a case's expected line can be counted from the pieces
    // it joins. The masks line in terrainB makes that one two lines long.
    const std::string square = "shape = \"square\"\n", tileA = "tile = \"a.png\"\n", tileB = "tile = \"b.png\"\n";
    const std::string terrainB = tileB + "masks = { west = \"w.png\", south_west = \"sw.png\" }\n";
    // Three texts nested a thousand deep. The header has 1000 parts, the "a" here and 999 more
    // from the loop, and gets its closing bracket in the case itself. The other two nest values,
    // where the parser stops at depth 256. In the inline text each level takes 6 characters after
    // the 4 of "x = ", so the 257th brace stands at column 5 + 256 * 6 = 1541; in the array text
    // the 257th bracket stands at column 4 + 257 = 261. Those are the columns expected below.
    std::string nestedHeader = "[a", nestedInline = "x = ", nestedArrays = "x = ";
    for (int n = 1; n < 1000; ++n) nestedHeader += ".a";
    for (int n = 0; n < 1000; ++n) nestedInline += "{ a = ";
    nestedInline += '1';
    nestedInline.append(1000, '}');
    nestedArrays.append(1000, '[').append(1, '1').append(1000, ']');
    // Valid TOML apart from its size: the ten million characters are a comment, and the job after
    // it is complete. Only the size cap can refuse it, and the expected message gives the byte
    // count in place of a line.
    const std::string big = square + "# " + std::string(10'000'000, 'x') + "\n" + kSquareTerrains;
    const struct {
        const char* name;
        std::string text;
        std::string message;  // after "grass.quilt.toml"
    } cases[] = {
        {"shape not one of the two", "shape = \"iso\"\n" + kSquareTerrains, ":1: shape must be \"square\" or \"isometric\", not \"iso\""},
        {"shape = 1", "shape = 1\n" + kSquareTerrains, ":1: shape must be \"square\" or \"isometric\", not 1"},
        {"shape missing", kSquareTerrains, ":1: shape is missing: \"square\" or \"isometric\""},
        {"row_shift of the wrong type", square + "row_shift = \"1\"\n" + kSquareTerrains, ":2: row_shift must be 0 or 1, not \"1\""},
        {"row_shift out of range", square + "row_shift = 2\n" + kSquareTerrains, ":2: row_shift must be 0 or 1, not 2"},
        {"row_shift in a square job", square + "row_shift = 1\n" + kSquareTerrains, ":2: row_shift = 1 is for isometric jobs only"},
        {"blend of the wrong type", square + "blend = 1\n" + kSquareTerrains, ":2: blend must be true or false, not 1"},
        {"blend as a string", square + "blend = \"true\"\n" + kSquareTerrains, ":2: blend must be true or false, not \"true\""},
        {"blend as a table", square + "[blend]\n" + kSquareTerrains, ":2: blend must be true or false, not a table"},
        {"blend spelt wrong", square + "blnd = true\n" + kSquareTerrains, ":2: unknown key blnd (did you mean blend?)"},
        {"blend in a terrain", square + twoTerrains(tileA + "blend = true\n", terrainB),
         ":4: terrain 1: unknown key blend (a key of the whole job: write it above the first [[terrain]], or TOML gives it to the "
         "table above it)"},
        {"output of the wrong type", square + "output = 7\n" + kSquareTerrains, ":2: output must be a folder name in quotes, not 7"},
        {"output empty", square + "output = \"\"\n" + kSquareTerrains, ":2: output must not be empty"},
        {"a tile that is a number", square + twoTerrains("tile = 3.5\n", terrainB),
         ":3: terrain 1 tile must be a file name in quotes, not a floating-point number"},
        {"a path with a zero character", square + twoTerrains("tile = \"a\\u0000.png\"\n", terrainB),
         ":3: terrain 1 tile must not hold a zero character"},
        {"an empty name", square + twoTerrains("name = ''\n" + tileA, terrainB), ":3: terrain 1 name must not be empty"},
        // A name goes into XML and Godot files and onto message lines: UTF-8 without control characters.
        {"a name with a control character", square + twoTerrains("name = \"gr\\u0001ass\"\n" + tileA, terrainB),
         ":3: terrain 1 name must not hold a control character (U+0001)"},
        {"a name with a tab", square + twoTerrains(tileA + "name = \"grass\tland\"\n", terrainB),
         ":4: terrain 1 name must not hold a control character (U+0009, a tab)"},
        {"a name over two lines", square + twoTerrains(tileA, terrainB + "name = \"\"\"\nsand\ndunes\"\"\"\n"),
         ":7: terrain 2 name must not hold a control character (U+000A, a line break)"},
        {"terrain 3's name with a delete character", square + kSquareTerrains + "[[terrain]]\ntile = \"c.png\"\nname = \"rock\\u007F\"\n",
         ":10: terrain 3 name must not hold a control character (U+007F)"},
        {"a name with U+FFFF", square + twoTerrains("name = \"grass\\uFFFF\"\n" + tileA, terrainB),
         ":3: terrain 1 name must not hold U+FFFF, which XML files cannot hold"},
        {"no terrain", square, ":1: terrain is missing: a job takes 2 to 8 [[terrain]] tables"},
        {"one terrain", square + "[[terrain]]\n" + tileA, ":2: a job takes 2 to 8 [[terrain]] tables, not 1"},
        {"nine terrains", square + kSquareTerrains + repeated("[[terrain]]\ntile = \"c.png\"\n", 7),
         ":20: a job takes 2 to 8 [[terrain]] tables, not 9"},
        {"an empty array of terrains", square + "terrain = []\n", ":2: a job takes 2 to 8 [[terrain]] tables, not 0"},
        {"terrain 3 without its tile", square + kSquareTerrains + "[[terrain]]\nname = \"rock\"\n", ":8: terrain 3 tile is missing"},
        {"terrain 3 with a mask missing", square + kSquareTerrains + "[[terrain]]\ntile = \"c.png\"\nmasks = { west = \"w.png\" }\n",
         ":10: terrain 3 masks.south_west is missing"},
        {"terrain 3 with a mask of the wrong type", square + kSquareTerrains + "[[terrain]]\ntile = \"c.png\"\nmasks = { west = 1, south_west = \"s.png\" }\n",
         ":10: terrain 3 masks.west must be a file name in quotes, not 1"},
        {"terrain 4 with an isometric mask in a square job",
         square + kSquareTerrains + "[[terrain]]\ntile = \"c.png\"\n[[terrain]]\ntile = \"d.png\"\n" +
             "masks = { west = \"w.png\", south_west = \"s.png\", north_west = \"n.png\" }\n",
         ":12: terrain 4 masks.north_west is for isometric jobs only"},
        {"terrain 3 with a bad mask style", square + kSquareTerrains + "[[terrain]]\ntile = \"c.png\"\nmasks = { generate = \"curly\" }\n",
         ":10: terrain 3 masks.generate must be \"straight\", \"wavy\" or \"ragged\", not \"curly\""},
        {"an inline table where the array belongs", square + "terrain = { tile = \"a.png\" }\n",
         ":2: terrain must be an array of tables ([[terrain]]), not a table"},
        {"a terrain that is a string", square + "terrain = [\"a.png\", \"b.png\"]\n", ":2: terrain 1 must be a table, not \"a.png\""},
        {"a tile missing", square + twoTerrains("name = \"grass\"\n", terrainB), ":2: terrain 1 tile is missing"},
        {"masks missing", square + twoTerrains(tileA, tileB), ":4: terrain 2 masks is missing"},
        {"masks on the bottom terrain", square + twoTerrains(tileA + "masks = {}\n", terrainB),
         ":4: terrain 1 masks: the bottom terrain takes none; they belong to the terrain over it"},
        {"masks as an array", square + twoTerrains(tileA, tileB + "masks = [\"w.png\"]\n"),
         ":6: terrain 2 masks must be a table of west, south_west and north_west, not an array"},
        {"a mask missing", square + twoTerrains(tileA, tileB + "masks = { west = \"w.png\" }\n"), ":6: terrain 2 masks.south_west is missing"},
        {"north_west missing in an isometric job", "shape = \"isometric\"\n" + twoTerrains(tileA, terrainB),
         ":6: terrain 2 masks.north_west is missing: isometric jobs need it"},
        {"north_west in a square job",
         square + twoTerrains(tileA, tileB + "masks = { west = \"w\", south_west = \"s\", north_west = \"n\" }\n"),
         ":6: terrain 2 masks.north_west is for isometric jobs only"},
        {"a path that is a folder", square + twoTerrains("tile = \"tiles\"\n", terrainB), ":3: terrain 1 tile: \"tiles\" is a folder, not an image file"},
        {"an unknown key near a known one", square + "\n\nrowshift = 1\n" + kSquareTerrains, ":4: unknown key rowshift (did you mean row_shift?)"},
        {"an unknown key near none", "colour = 1\n" + square + kSquareTerrains, ":1: unknown key colour"},
        // A required key spelt wrong: its "did you mean", not that the key is missing.
        {"shape spelt wrong", "\nshap = \"square\"\n" + kSquareTerrains, ":2: unknown key shap (did you mean shape?)"},
        {"a tile spelt wrong", square + twoTerrains(tileA, "tiles = \"b.png\"\nmasks = { west = \"w.png\", south_west = \"sw.png\" }\n"),
         ":5: terrain 2: unknown key tiles (did you mean tile?)"},
        {"a mask spelt wrong", square + twoTerrains(tileA, tileB + "masks = { west = \"w.png\", southwest = \"sw.png\" }\n"),
         ":6: terrain 2 masks: unknown key southwest (did you mean south_west?)"},
        {"terrain spelt wrong", square + "[[terrains]]\n" + tileA, ":2: unknown key terrains (did you mean terrain?)"},
        {"a terrain's unknown key", square + twoTerrains(tileA + "nmae = \"grass\"\n", terrainB),
         ":4: terrain 1: unknown key nmae (did you mean name?)"},
        {"a mask's unknown key", square + twoTerrains(tileA, tileB + "masks = { wets = \"w.png\", west = \"w.png\", south_west = \"s.png\" }\n"),
         ":6: terrain 2 masks: unknown key wets (did you mean west?)"},
        {"a key with a line break in its name", square + "\"a\\nb\" = 1\n" + kSquareTerrains, ":2: unknown key a\\x0Ab"},
        {"a long value is cut short", "shape = \"" + std::string(100, 'x') + "\"\n" + kSquareTerrains,
         ":1: shape must be \"square\" or \"isometric\", not \"" + std::string(40, 'x') + "...\""},
        {"a key repeated", square + "shape = \"square\"\n", ":2:9: Error while parsing key-value pair: cannot redefine existing string 'shape'"},
        {"invalid UTF-8", "shape = \"\xFF\"\n", ":1:9: Encountered invalid utf-8 sequence"},
        {"a text that is not UTF-8 (UTF-16)", "\xFF\xFEs\0h\0", ":1:1: Encountered invalid utf-8 sequence"},
        {"a non-ASCII character outside quotes", square + "\xCC\xAA", ":2:1: a character that TOML allows only in quotes and comments"},
        {"a non-ASCII key", "\xEF\xBB\xBF" + square + "output = 'x' # \xC2\xA7\n\xC2\xA7 = 1\n",
         ":3:1: a character that TOML allows only in quotes and comments"},
        {"a non-ASCII value", "shape = \xC2\xA7\n", ":1:9: a character that TOML allows only in quotes and comments"},
        {"a non-ASCII character in a number", "shape = 1\xCC\xAA\n", ":1:10: a character that TOML allows only in quotes and comments"},
        {"a quote that opens no string", "shape = 1\"s\xEF\xBB\xAF\"\n", ":1:10: Error while parsing decimal integer: expected digit, saw '\"'"},
        {"a non-ASCII character after a line-ending backslash", "shape = \"\"\"\\  \r\n  \xC2\xA7\"\"\"\n",
         ":2:3: a line-ending backslash must be followed by an ASCII character; write this one as \\u and its code"},
        // Where toml++ would ask of a non-ASCII character whether it is whitespace: after a
        // backslash in a multi-line string, past a space after one, and in quotes it reads over
        // as part of a number.
        {"a non-ASCII character escaped in a multi-line string", "shape = \"\"\"\\\xC3\xA9\"\"\"\n",
         ":1:13: a character that TOML allows only in quotes and comments"},
        {"a non-ASCII character after a backslash and a space", "shape = \"\"\"\\ \xC3\xA9\"\"\"\n",
         ":1:14: a character that TOML allows only in quotes and comments"},
        {"a quoted non-ASCII character in a number", "shape = 1'\xC3\xA9'\n", ":1:10: Error while parsing decimal integer: expected digit, saw '''"},
        {"a syntax error after a CR LF", "shape = \"square\"\r\noutput = \r\n", ":2:10: Error while parsing key-value pair: expected value, saw '\\r'"},
        {"tables nested a thousand deep", square + kSquareTerrains + nestedHeader + "]\n", ":8: unknown key a"},
        {"inline tables nested a thousand deep", nestedInline,
         ":1:1541: Error while parsing value: exceeded maximum nested value depth of 256 (TOML_MAX_NESTED_VALUES)"},
        {"arrays nested a thousand deep", nestedArrays,
         ":1:261: Error while parsing value: exceeded maximum nested value depth of 256 (TOML_MAX_NESTED_VALUES)"},
        {"a 10 MB file", big, ": " + std::to_string(big.size()) + " bytes, more than a job file's 1 MiB"},
    };
    // The expectations are not fatal, so a wrong message in one case doesn't hide the others. The
    // case's name goes with each of them, because the texts are too long or unprintable to tell
    // the cases apart.
    for (const auto& c : cases) {
        const Result<JobSpec> job = readText(c.text);
        EXPECT_FALSE(job) << c.name;
        // Compares the whole message, including its start: the file name must appear without
        // "jobs", the folder it was read from.
        EXPECT_EQ(job.error, "grass.quilt.toml" + c.message) << c.name;
        EXPECT_EQ(job.error.find_first_of("\r\n"), std::string::npos) << c.name;
    }
}

// The first mistake in the file is the one reported, though keys are checked in another order.
TEST(TomlJob, TheFirstMistakeInTheFileIsReported)
{
    TempDir dir;
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"output = 1\nshape = \"iso\"\n" + kSquareTerrains, "grass.quilt.toml:1: output must be a folder name in quotes, not 1"},
        {"shape = \"square\"\nzebra = 1\napple = 2\n" + kSquareTerrains, "grass.quilt.toml:2: unknown key zebra"},
        {"shape = \"square\"\n[[terrain]]\ntile = 1\n[[terrain]]\nzzz = 2\n", "grass.quilt.toml:3: terrain 1 tile must be a file name in quotes, not 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(readText(c.text).error, c.message);
}

TEST(TomlJob, PathsAreTakenAgainstTheJobFilesFolder)
{
    TempDir dir;
    const std::string sep(1, kPathSeparator);
    // The first column goes into the TOML text as it stands, so a backslash is escaped twice: four
    // in this source are two in the file and one in the path that is read. The second column is
    // the path after reading and has one level of escaping less.
    const struct {
        const char* written;
        // Relative paths get the job's folder in front and are not tidied, so "../a.png" becomes
        // "jobs/../a.png". Rooted paths stay as written. On Windows a drive letter or a leading
        // slash or backslash counts as rooted; elsewhere only a leading slash does, and
        // "C:\tiles\a.png" is an ordinary relative name.
        std::string read;
    } cases[] = {
        {"a.png", "jobs" + sep + "a.png"},
        {"tiles/a b.png", "jobs" + sep + "tiles/a b.png"},
        {"../a.png", "jobs" + sep + "../a.png"},
#ifdef _WIN32
        {"C:\\\\tiles\\\\a.png", "C:\\tiles\\a.png"},
        {"c:/tiles/a.png", "c:/tiles/a.png"},
        {"\\\\tiles\\\\a.png", "\\tiles\\a.png"},
        {"/tiles/a.png", "/tiles/a.png"},
        {"tiles\\\\a.png", "jobs\\tiles\\a.png"},
#else
        {"/tiles/a.png", "/tiles/a.png"},
        {"C:\\\\tiles\\\\a.png", "jobs/C:\\tiles\\a.png"},
#endif
    };
    for (const auto& c : cases) {
        // The same path is given as output and as tile, which shows that both follow one rule. The
        // other files are only names: reading a job doesn't need its images to exist.
        const Result<JobSpec> job = readText("shape = \"square\"\noutput = \"" + std::string(c.written) + "\"\n[[terrain]]\ntile = \"" +
                                             c.written + "\"\n[[terrain]]\ntile = \"b\"\nmasks = { west = \"w\", south_west = \"s\" }\n");
        ASSERT_TRUE(job) << c.written << ": " << job.error;
        EXPECT_EQ(job->tileAPath, c.read) << c.written;
        EXPECT_EQ(job->outputName, c.read) << c.written;
    }
    // A job in the current folder keeps its paths as written.
    const Result<JobSpec> here = readText("shape = \"square\"\n" + kSquareTerrains, "grass.quilt.toml");
    ASSERT_TRUE(here) << here.error;
    EXPECT_EQ(here->tileAPath, "a.png");
    EXPECT_EQ(here->outputName, "grass");
}

TEST(TomlJob, TheOutputIsNamedAfterTheJobFile)
{
    TempDir dir;
    const std::string in = std::string("jobs") + kPathSeparator;
    // Only the known ending is removed, .quilt.toml or a plain .toml, so the dot in
    // "grass-sand.v2" survives. "grass" has no such ending, and ".quilt.toml" has nothing in front
    // of it; both leave no name to take, which is an error when the job gives no output.
    const struct {
        const char* file;
        const char* output;  // nullptr: the message below
    } cases[] = {
        {"grass.quilt.toml", "grass"},
        {"grass-sand.v2.quilt.toml", "grass-sand.v2"},
        {"grass.toml", "grass"},
        {"grass", nullptr},
        {".quilt.toml", nullptr},
    };
    for (const auto& c : cases) {
        // The folder goes in front of the job file's name here and in front of the output's name
        // below, so the test also shows that a default output lies beside its job.
        const Result<JobSpec> job = readText("shape = \"square\"\n" + kSquareTerrains, in + c.file);
        if (c.output) {
            ASSERT_TRUE(job) << c.file << ": " << job.error;
            EXPECT_EQ(job->outputName, in + c.output) << c.file;
        } else {
            std::string expected = std::string(c.file) + ":1: output is missing, and the job file's name has no .quilt.toml to take it from";
            // For a file not named as TOML the message is wrapped, since its content may not be a
            // job at all. "grass" thus gives "invalid job-file (grass:1: output is missing, ...)",
            // while ".quilt.toml" keeps the bare message.
            if (!expected.starts_with(".quilt.toml")) expected = "invalid job-file (" + expected + ")";  // not named as TOML
            EXPECT_EQ(job.error, expected);
        }
    }
}

// The batch command, which links its C++ runtime statically, reports the parser's errors like any
// other: an exception thrown by the parser once aborted it while unwinding.
TEST(TomlJob, TheBatchCommandReportsSyntaxErrors)
{
    TempDir dir;
    // Two texts end inside a string, and the column is one past the last character: the first is 9
    // characters long and fails at column 10, the second 12 long and fails at column 13. The third
    // is well formed in each line but defines shape twice.
    const struct {
        const char* text;
        const char* err;
    } cases[] = {
        {"shape = \"", "grass.quilt.toml:1:10: Error while parsing string: encountered end-of-file"},
        {"shape = \"\"\"\\", "grass.quilt.toml:1:13: Error while parsing string: encountered end-of-file"},
        {"shape = 'square'\nshape = 1\n", "grass.quilt.toml:2:9: Error while parsing key-value pair: cannot redefine existing string 'shape'"},
    };
    for (const auto& c : cases) {
        writeFile("grass.quilt.toml", c.text);
        // Runs the built program itself, because the failure this test guards against depends on
        // how that program is linked and can't be seen by calling readJob from the test.
        const ProgramRun run = runProgram(QF_BATCH_PROGRAM, {"grass.quilt.toml"});
        EXPECT_EQ(run.status, 1) << c.text;
        EXPECT_EQ(run.err, std::string("quiltforge-batch: ") + c.err + "\n") << c.text;
        // Standard output carries the folders that were made, one per line, so a refused job must
        // leave it empty.
        EXPECT_EQ(run.out, "") << c.text;
    }
}

// A name that no tileset.tsx could hold (XML has no U+0001): the job is refused at its line and
// key, and nothing is written, though its images would make tiles.
TEST(TomlJob, TheBatchRefusesANameNoFileCouldHold)
{
    TempDir dir;
    // A mask is one pixel wider and higher than its tiles, hence 7 x 7 for tiles of 6 x 6. A pixel
    // is red where x + 2y divides by 5, such as (0, 0) and (3, 1), and green elsewhere.
    const Picture mask = fixtures::makePicture(7, 7, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
    fixtures::writeBmp("a.bmp", synth_pictures::tileA(6, 6));
    fixtures::writeBmp("b.bmp", synth_pictures::tileB(6, 6));
    fixtures::writeBmp("w.bmp", mask);
    fixtures::writeBmp("sw.bmp", mask);
    const std::string terrains = "[[terrain]]\nname = \"grass\"\ntile = \"a.bmp\"\n[[terrain]]\ntile = \"b.bmp\"\n"
                                 "masks = { west = \"w.bmp\", south_west = \"sw.bmp\" }\n";
    writeFile("fine.quilt.toml", "shape = \"square\"\n" + terrains);
    // The same images and options must succeed first. Without this run, the refusal below could
    // come from a bad image and the test would still look right.
    ASSERT_EQ(runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "fine.quilt.toml"}).status, 0);
    writeFile("grass.quilt.toml", "shape = \"square\"\n" + terrains + "name = \"s\\u0001and\"\n");
    const ProgramRun run = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "grass.quilt.toml"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "quiltforge-batch: grass.quilt.toml:8: terrain 2 name must not hold a control character (U+0001)\n");
    EXPECT_EQ(run.out, "");
    // Looks for the folder the refused job would have made; the successful run before it used
    // fine.quilt.toml and so wrote to another name.
    EXPECT_FALSE(fs::exists("grass"));
}

// An image that gives no picture: the message names the job's line and key, the file as written
// there, and what is wrong with it. A classic job keeps its plain message.
TEST(TomlJob, AnImageThatCannotBeLoadedIsNamedByItsKey)
{
    TempDir dir;
    fs::create_directories("art");
    // The image is written once and its bytes are read back into memory, so that the loop can
    // restore intact files before each case, and the cases can cut pieces out of them.
    const std::string bmp = [] {
        fixtures::writeBmp("art/tile.bmp", synth_pictures::tileA(6, 6));
        return fixtures::readFile("art/tile.bmp");
    }();
    const std::string mask = [] {
        fixtures::writeBmp("art/mask.bmp", fixtures::makePicture(7, 7, [](int x, int) { return x < 3 ? redKey : greenKey; }));
        return fixtures::readFile("art/mask.bmp");
    }();
    // At 6 x 4 this is a perfectly readable image that only a square job refuses, so its case
    // tests the check on the shape and not the loading.
    const std::string wide = [] {
        fixtures::writeBmp("art/wide.bmp", synth_pictures::tileA(6, 4));
        return fixtures::readFile("art/wide.bmp");
    }();
    // A 6 x 6 image needs 108 samples, three per pixel. It is stored under a .bmp name in the
    // cases below, which shows that the content and not the extension decides the format.
    const std::string png = [] {
        png_builder::Image image{6, 6, png_builder::kRgb, 8};
        image.samples.assign(6 * 6 * 3, 200);
        const std::vector<std::uint8_t> bytes = png_builder::encode(image);
        return std::string(bytes.begin(), bytes.end());
    }();
    const struct {
        const char* name;
        const char* file;     // the file that is broken, written in the job as art/<file>
        std::string bytes;    // its content; "" with noFile: no such file
        bool noFile;
        std::string message;  // after "job.quilt.toml:"
    } cases[] = {
        {"no such file", "b.bmp", "", true, "6: terrain 2 tile: no such file 'art/b.bmp'"},
        {"empty", "w.bmp", "", false, "7: terrain 2 masks.west: 'art/w.bmp' is an empty file"},
        {"JPEG", "a.bmp", "\xFF\xD8\xFF\xE0\0\x10JFIF", false, "3: terrain 1 tile: 'art/a.bmp' is not a PNG or BMP file (it looks like JPEG)"},
        {"GIF", "sw.bmp", "GIF89a\1\0\1\0", false, "7: terrain 2 masks.south_west: 'art/sw.bmp' is not a PNG or BMP file (it looks like GIF)"},
        {"text", "a.bmp", "hello", false, "3: terrain 1 tile: 'art/a.bmp' is not a PNG or BMP file"},
        {"a PNG cut short", "b.bmp", png.substr(0, png.size() / 2), false,
         "6: terrain 2 tile: 'art/b.bmp' is cut short"},
        {"a PNG claiming 9000 x 9000 pixels", "b.bmp", png.substr(0, 16) + std::string("\0\0\x23\x28\0\0\x23\x28", 8) + png.substr(24), false,
         "6: terrain 2 tile: 'art/b.bmp' is larger than the limit of 64 Mi pixels (8192 x 8192, or any other shape of that many): it is 9000 x 9000"},
        {"a BMP cut short", "w.bmp", bmp.substr(0, 40), false,
         "7: terrain 2 masks.west: 'art/w.bmp' is cut short"},
        {"a tile A that is not square", "a.bmp", wide, false,
         "3: terrain 1 tile: 'art/a.bmp' is 6 x 4: a square job needs square tiles (shape = \"isometric\" takes any size)"},
    };
    for (const auto& c : cases) {
        // All four images are restored before one is broken. Without this, the damage of an
        // earlier case would still be there and could be the one reported.
        for (const char* name : {"a.bmp", "b.bmp"}) writeFile(std::string("art/") + name, bmp);
        for (const char* name : {"w.bmp", "sw.bmp"}) writeFile(std::string("art/") + name, mask);
        const std::string broken = std::string("art/") + c.file;
        // A missing file needs its own flag, since empty bytes already stand for an existing empty
        // file, and the two have different messages.
        if (c.noFile)
            fs::remove(broken);
        else
            writeFile(broken, c.bytes);
        writeFile("job.quilt.toml", "shape = \"square\"\n[[terrain]]\ntile = \"art/a.bmp\"\n\n[[terrain]]\ntile = \"art/b.bmp\"\n"
                                    "masks = { west = \"art/w.bmp\", south_west = \"art/sw.bmp\" }\n");
        const ProgramRun run = runProgram(QF_BATCH_PROGRAM, {"job.quilt.toml"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.err, "quiltforge-batch: job.quilt.toml:" + c.message + "\n") << c.name;
        // A failed image must be found before the output folder is made, so no empty folder named
        // after the job is left behind.
        EXPECT_FALSE(fs::exists("job")) << c.name;
    }
    // A classic job has no keys to point at, so the message gives just the path, with the reason
    // on an indented second line. The other three files are present, so the missing tile is the
    // one that can't be loaded.
    JobSpec classic{.tileAPath = "art/a.bmp", .tileBPath = "art/missing.bmp", .maskPath = {"art/w.bmp", "art/sw.bmp", ""}, .outputName = "out"};
    writeFile("classic.txt", fixtures::jobFileText(classic));
    EXPECT_EQ(runProgram(QF_BATCH_PROGRAM, {"classic.txt"}).err, "quiltforge-batch: can't load 'art/missing.bmp'!\n  no such file\n");
}

// The images of one job, as BMP or as RGB PNG files, in art/.
void writeImage(const std::string& path, const Picture& picture, bool png)
{
    // A BMP goes straight to the fixture; the rest of the function is for PNG only.
    if (!png) return fixtures::writeBmp(path, picture);
    png_builder::Image image{static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height), png_builder::kRgb, 8};
    // A colour holds red in its lowest byte, then green, then blue, while the PNG wants the
    // samples in that order: 0x030201 becomes 1, 2, 3. The top byte is dropped. With the order
    // swapped, the PNG cases would still compare equal to each other but not show the picture's
    // colours.
    for (const Colour c : picture.pixels)
        image.samples.insert(image.samples.end(), {static_cast<std::uint16_t>(c & 0xFF), static_cast<std::uint16_t>(c >> 8 & 0xFF),
                                                   static_cast<std::uint16_t>(c >> 16 & 0xFF)});
    const std::vector<std::uint8_t> bytes = png_builder::encode(image);
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// The same job as a classic job in the current folder and as a TOML job in another, which asks
// for the classic composition (textures = "turned"): the same paths once taken against the job's folder, and byte for byte the same tiles, atlas, Tiled and
// Godot files and preview picture from the batch command, also started from a third folder.
TEST(TomlJob, MakesWhatTheClassicJobMakes)
{
    // Between them the cases cover both shapes, both image formats, odd and even sizes and the row
    // shift. Square jobs keep W equal to H and row shift 0, as the reader demands.
    const struct {
        const char* name;
        int W, H;
        std::int32_t isometric, rowShift;
        bool png;
    } cases[] = {
        {"square BMP", 6, 6, 0, 0, false},
        {"square PNG", 7, 7, 0, 0, true},
        {"isometric BMP", 10, 5, 1, 0, false},
        {"isometric PNG with row shift", 8, 4, 1, 1, true},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, because the numbers of the output folders below count on
        // starting with no "grass" present.
        TempDir dir;
        fs::create_directories("art");
        fs::create_directories("jobs");
        fs::create_directories("elsewhere");
        const std::string ext = c.png ? ".png" : ".bmp";
        const Picture mask = fixtures::makePicture(c.W + 1, c.H + 1, [](int x, int y) { return (x + 2 * y) % 5 ? greenKey : redKey; });
        // Different from the first mask, so that swapping west and south_west in one of the two
        // readers would change the tiles and be noticed.
        const Picture otherMask = fixtures::makePicture(c.W + 1, c.H + 1, [](int x, int y) { return (3 * x + y) % 4 ? redKey : greenKey; });
        writeImage("art/grass" + ext, synth_pictures::tileA(c.W, c.H), c.png);
        writeImage("art/sand" + ext, synth_pictures::tileB(c.W, c.H), c.png);
        writeImage("art/west" + ext, mask, c.png);
        writeImage("art/south-west" + ext, otherMask, c.png);
        // Written for each shape, but only the isometric jobs name it; in a square job the key
        // itself is refused.
        writeImage("art/north-west" + ext, mask, c.png);

        JobSpec classic{.tileAPath = "art/grass" + ext, .tileBPath = "art/sand" + ext,
                        .maskPath = {"art/west" + ext, "art/south-west" + ext, c.isometric ? "art/north-west" + ext : ""},
                        .outputName = "grass", .isometric = c.isometric, .rowShift = c.rowShift};
        writeFile("classic.txt", fixtures::jobFileText(classic));
        // The keys of the whole job must stand above the first [[terrain]], or TOML would give
        // them to that table. Paths start with "../" because the job lies in jobs. row_shift is
        // written in square jobs too, where 0 is accepted and only 1 is refused.
        std::string toml = std::string("textures = \"turned\"\nshape = \"") + (c.isometric ? "isometric" : "square") + "\"\nrow_shift = " + std::to_string(c.rowShift) +
                           "\noutput = \"../grass\"\n[[terrain]]\ntile = \"../art/grass" + ext + "\"\n[[terrain]]\ntile = \"../art/sand" + ext +
                           "\"\nmasks = { west = \"../art/west" + ext + "\", south_west = \"../art/south-west" + ext + "\"" +
                           (c.isometric ? ", north_west = \"../art/north-west" + ext + "\"" : "") + " }\n";
        writeFile("jobs/grass.quilt.toml", toml);

        // The jobs are compared as read before the program runs, so a path mistake shows up as a
        // path and not as differing pictures.
        const Result<JobSpec> fromClassic = readJob("classic.txt");
        const Result<JobSpec> fromToml = readJob("jobs/grass.quilt.toml");
        ASSERT_TRUE(fromClassic && fromToml) << c.name << ": " << fromClassic.error << fromToml.error;
        // Brings both spellings to one form: "art/grass.bmp" and "jobs/../art/grass.bmp" end up as
        // the same absolute path. The weak variant is needed because the output folder doesn't
        // exist yet, and the strict one would fail on it.
        const auto file = [](const std::string& path) { return fs::weakly_canonical(fs::absolute(path)).string(); };
        for (std::size_t n = 0; n < 3; ++n)
            EXPECT_EQ(fromClassic->maskPath[n].empty() ? "" : file(fromClassic->maskPath[n]),
                      fromToml->maskPath[n].empty() ? "" : file(fromToml->maskPath[n])) << c.name << ", mask " << n;
        EXPECT_EQ(file(fromClassic->tileAPath), file(fromToml->tileAPath)) << c.name;
        EXPECT_EQ(file(fromClassic->tileBPath), file(fromToml->tileBPath)) << c.name;
        EXPECT_EQ(file(fromClassic->outputName), file(fromToml->outputName)) << c.name;

        // The first run takes the free name "grass" and becomes the reference for all later ones.
        // Its preview gets its own file name so that the next run does not overwrite it.
        const ProgramRun first = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "--preview", "classic.bmp", "classic.txt"});
        ASSERT_EQ(first.status, 0) << c.name << ": " << first.err;
        EXPECT_EQ(first.out, fixtures::shownFolder(dir.path, "grass") + "\n") << c.name;
        // The same output name is now taken, so the folder gets a number: "grass-02" here, and one
        // more with each further job. The runs must stay in this order for the expected names to
        // hold.
        const ProgramRun second = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "--preview", "toml.bmp", "jobs/grass.quilt.toml"});
        ASSERT_EQ(second.status, 0) << c.name << ": " << second.err;
        EXPECT_EQ(second.out, fixtures::shownFolder(dir.path, "grass-02") + "\n") << c.name;  // "jobs/../" read away
        // Started from a folder that is neither the job's nor the images', which would break paths
        // taken against the current folder. The test returns to its own folder straight after the
        // run and before the checks, because all later relative paths, and a failed assertion's
        // clean-up, start from there.
        fs::current_path("elsewhere");
        const ProgramRun third = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "../jobs/grass.quilt.toml"});
        fs::current_path(dir.path);
        ASSERT_EQ(third.status, 0) << c.name << ": " << third.err;
        EXPECT_EQ(third.out, fixtures::shownFolder(dir.path, "grass-03") + "\n") << c.name;

        // Both formats in one call.
        const ProgramRun mixed = runProgram(QF_BATCH_PROGRAM, {"--tiled", "--godot", "jobs/grass.quilt.toml", "classic.txt"});
        ASSERT_EQ(mixed.status, 0) << c.name << ": " << mixed.err;
        // The jobs run side by side and take their folders in the order given.
        EXPECT_EQ(mixed.out, fixtures::shownFolder(dir.path, "grass-04") + "\n" + fixtures::shownFolder(dir.path, "grass-05") + "\n")
            << c.name;

        // Maps file names to contents, so comparing two maps checks both that the same files exist
        // and that their bytes agree. The count of 17 guards against the case where all the
        // folders are equal because something is missing from each.
        const std::map<std::string, std::string> made = folderFiles("grass");
        EXPECT_EQ(made.size(), 12u + 5u) << c.name;  // the tiles, the atlas, Tiled's two files and Godot's two
        // Compared inside EXPECT_TRUE, so a mismatch reports the case and folder instead of
        // printing whole binary files.
        for (const char* folder : {"grass-02", "grass-03", "grass-04", "grass-05"})
            EXPECT_TRUE(folderFiles(folder) == made) << c.name << ", " << folder;
        EXPECT_EQ(fixtures::readFile("toml.bmp"), fixtures::readFile("classic.bmp")) << c.name;
    }
}

}  // namespace

namespace {

// masks = { generate = ... }: what it reads into the job, and its mistakes named by line and key.
TEST(TomlJob, GeneratedMasks)
{
    TempDir dir;
    const std::string head = "shape = \"isometric\"\n[[terrain]]\ntile = \"a.png\"\n[[terrain]]\ntile = \"b.png\"\n";
    // Fields left out of the expected value keep the defaults of GeneratedMasks, so a plain {}
    // also checks that "straight" is the default style. Fractions are held as thousandths: 0.25 is
    // read as 250 and 0.8 as 800. Whole numbers are accepted as well, so roughness = 1 gives 1000.
    // The largest seed, 4294967295, is 2^32 - 1.
    const struct {
        std::string masks;
        // Cases with an error leave the expected value at its defaults, and the loop doesn't look
        // at it.
        std::string error;  // empty: read
        GeneratedMasks read{};
    } cases[] = {
        {"{ generate = \"straight\" }", "", {}},
        {"{ generate = \"wavy\", seed = 7, roughness = 0.25 }", "", {.style = MaskStyle::wavy, .seed = 7, .roughness = 250}},
        {"{ generate = \"ragged\", seed = 0, roughness = 1, crossing = 0.8 }", "",
         {.style = MaskStyle::ragged, .seed = 0, .roughness = 1000, .crossing = 800}},
        {"{ generate = \"wavy\", roughness = 0, crossing = 0.2, seed = 4294967295 }", "",
         {.style = MaskStyle::wavy, .seed = 4294967295, .roughness = 0, .crossing = 200}},
        {"{ generate = \"smooth\" }", ":6: terrain 2 masks.generate must be \"straight\", \"wavy\" or \"ragged\", not \"smooth\""},
        {"{ generate = 1 }", ":6: terrain 2 masks.generate must be \"straight\", \"wavy\" or \"ragged\", not 1"},
        {"{ generate = \"wavy\", seed = -1 }", ":6: terrain 2 masks.seed must be a whole number from 0 to 4294967295, not -1"},
        {"{ generate = \"wavy\", seed = 1.5 }",
         ":6: terrain 2 masks.seed must be a whole number from 0 to 4294967295, not a floating-point number"},
        {"{ generate = \"wavy\", roughness = 1.5 }", ":6: terrain 2 masks.roughness must be a number from 0 to 1, not a floating-point number"},
        {"{ generate = \"wavy\", roughness = \"much\" }", ":6: terrain 2 masks.roughness must be a number from 0 to 1, not \"much\""},
        {"{ generate = \"wavy\", crossing = 0.1 }", ":6: terrain 2 masks.crossing must be a number from 0.2 to 0.8, not a floating-point number"},
        {"{ generate = \"wavy\", crossing = 1 }", ":6: terrain 2 masks.crossing must be a number from 0.2 to 0.8, not 1"},
        {"{ generate = \"wavy\", sead = 3 }", ":6: terrain 2 masks: unknown key sead (did you mean seed?)"},
        {"{ generate = \"wavy\", west = \"w.png\" }", ":6: terrain 2 masks: unknown key west"},
        {"{ generate = \"wavy\", soft = 0 }", "", {.style = MaskStyle::wavy}},
        {"{ generate = \"ragged\", soft = 5 }", "", {.style = MaskStyle::ragged, .soft = 5}},
        {"{ generate = \"straight\", soft = 64 }", "", {.soft = 64}},
        {"{ generate = \"wavy\", soft = 65 }", ":6: terrain 2 masks.soft must be a whole number from 0 to 64, not 65"},
        {"{ generate = \"wavy\", soft = -1 }", ":6: terrain 2 masks.soft must be a whole number from 0 to 64, not -1"},
        {"{ generate = \"wavy\", soft = 2.5 }",
         ":6: terrain 2 masks.soft must be a whole number from 0 to 64, not a floating-point number"},
        {"{ generate = \"wavy\", soft = true }", ":6: terrain 2 masks.soft must be a whole number from 0 to 64, not true"},
        {"{ generate = \"wavy\", animate = true }", "", {.style = MaskStyle::wavy, .animate = true}},
        {"{ generate = \"straight\", animate = false }", "", {}},
        {"{ generate = \"wavy\", animate = 1 }", ":6: terrain 2 masks.animate must be true or false, not 1"},
        {"{ generate = \"wavy\", animate = \"yes\" }", ":6: terrain 2 masks.animate must be true or false, not \"yes\""},
    };
    for (const auto& c : cases) {
        const Result<JobSpec> job = readText(head + "masks = " + c.masks + "\n");
        // A refused job holds no value, so the loop goes on to the next case before the fields
        // below are read.
        if (!c.error.empty()) {
            EXPECT_FALSE(job) << c.masks;
            EXPECT_EQ(job.error, "grass.quilt.toml" + c.error) << c.masks;
            continue;
        }
        ASSERT_TRUE(job) << c.masks << ": " << job.error;
        // Fatal, because the next line takes a reference into the optional, which must hold a
        // value by then.
        ASSERT_TRUE(job->generatedMasks) << c.masks;
        const GeneratedMasks& g = *job->generatedMasks;
        EXPECT_EQ(g.style, c.read.style) << c.masks;
        EXPECT_EQ(g.seed, c.read.seed) << c.masks;
        EXPECT_EQ(g.roughness, c.read.roughness) << c.masks;
        EXPECT_EQ(g.crossing, c.read.crossing) << c.masks;
        EXPECT_EQ(g.soft, c.read.soft) << c.masks;
        EXPECT_EQ(g.animate, c.read.animate) << c.masks;
        // A soft border mixes the tiles: the job blends as if it said so.
        EXPECT_EQ(job->blend, c.read.soft > 0) << c.masks;
        // Generated masks leave the mask paths empty, so a load has just the two tiles to read; a
        // third path here would be a file that doesn't exist.
        EXPECT_EQ(job->maskPath[0], "") << c.masks;
        EXPECT_EQ(sourcePaths(*job).size(), 2u) << c.masks;
    }
}

// Soft generated borders with the job's own blend key: true agrees, false contradicts them and
// is named by its line.
TEST(TomlJob, SoftGeneratedMasksBlend)
{
    TempDir dir;
    const std::string terrains = "[[terrain]]\ntile = \"a.png\"\n[[terrain]]\ntile = \"b.png\"\n";
    const Result<JobSpec> agrees = readText("shape = \"square\"\nblend = true\n" + terrains + "masks = { generate = \"wavy\", soft = 3 }\n");
    ASSERT_TRUE(agrees) << agrees.error;
    EXPECT_TRUE(agrees->blend);
    // The counterpart to the contradiction below: blend = false is accepted as long as the
    // generated masks are hard, and soft is 0 when it is left out.
    const Result<JobSpec> hard = readText("shape = \"square\"\nblend = false\n" + terrains + "masks = { generate = \"wavy\" }\n");
    ASSERT_TRUE(hard) << hard.error;
    EXPECT_FALSE(hard->blend);
    const Result<JobSpec> contradicts = readText("shape = \"square\"\nblend = false\n" + terrains + "masks = { generate = \"wavy\", soft = 3 }\n");
    // Both keys are involved, and the message names both: it stands at the line of blend, the key
    // to change, and mentions terrain 2's soft as the reason.
    EXPECT_EQ(contradicts.error, "grass.quilt.toml:2: blend = false, but the soft borders of terrain 2 masks.soft mix the tiles");
}

}  // namespace
