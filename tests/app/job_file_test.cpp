/*
 * Checks how a classic job file is read from raw bytes, and how readJob chooses between that
 * format and TOML. jobText builds a well-formed classic job, which the tests change at chosen
 * bytes, and read puts the bytes on disk and hands back the parsed fields. Each test makes its
 * TempDir before it writes, because the job files are named relative to the current folder.
 */
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/job_file.h"
#include "tests/support/fixtures.h"

namespace {

using fixtures::TempDir;
using fixtures::writeFile;

// 26 lines: the magic, then two free lines and a value, eight times; values named by field.
std::string jobText(const std::string& lineEnd, const std::string& isometric = "1",
                    const std::string& rowShift = "0")
{
    const std::string values[] = {"a.bmp", "b.bmp", "m0.bmp", "m1.bmp", "m2.bmp", "out", isometric, rowShift};
    std::string text = std::string(kJobMagic) + lineEnd + "free" + lineEnd;
    for (const std::string& value : values) text += "free" + lineEnd + lineEnd + value + lineEnd;
    return text;
}

JobSpec read(const std::string& bytes)
{
    writeFile("job.txt", bytes);
    const Result<JobSpec> job = readJobFile("job.txt");
    EXPECT_TRUE(job) << job.error;
    // EXPECT_TRUE does not stop the test, so a failed read must not be dereferenced here; the
    // caller's checks then run on a default JobSpec.
    return job ? *job : JobSpec{};
}

TEST(JobFile, EveryKindOfLineEndGivesTheSameJob)
{
    TempDir dir;
    std::string mixed = jobText("\n");
    // Line ends in turn CR LF, lone CR and lone LF; a lone CR never right before an empty line,
    // where it would read as CR LF.
    for (std::size_t at = 0, n = 0; (at = mixed.find('\n', at)) != std::string::npos; ++n, ++at) {
        const bool loneCrFits = at + 1 < mixed.size() && mixed[at + 1] != '\n';
        // at++ leaves at on the LF of the new pair, so the loop's ++at steps past it; without it
        // the next find would meet the same LF again.
        if (n % 3 == 0) mixed.replace(at++, 1, "\r\n");
        if (n % 3 == 1 && loneCrFits) mixed[at] = '\r';
    }
    ASSERT_NE(std::adjacent_find(mixed.begin(), mixed.end(), [](char a, char b) { return a == '\r' && b != '\n'; }),
              mixed.end());  // a lone CR is in there
    for (const std::string& bytes : {jobText("\r\n"), jobText("\n"), jobText("\r"), mixed}) {
        const JobSpec job = read(bytes);
        EXPECT_EQ(job.tileAPath, "a.bmp");
        EXPECT_EQ(job.tileBPath, "b.bmp");
        EXPECT_EQ(job.maskPath[0], "m0.bmp");
        EXPECT_EQ(job.maskPath[1], "m1.bmp");
        EXPECT_EQ(job.maskPath[2], "m2.bmp");
        EXPECT_EQ(job.outputName, "out");
        EXPECT_EQ(job.isometric, 1);
        EXPECT_EQ(job.rowShift, 0);
    }
}

TEST(JobFile, LfCrAndZeroByteEachAddALine)
{
    TempDir dir;
    const std::string plain = jobText("\n");
    const std::size_t line2 = plain.find("free\n");
    for (const std::string& line2Bytes : {std::string("free\n\r"), std::string("fr\0ee\n", 6)}) {
        std::string bytes = plain;
        bytes.replace(line2, 5, line2Bytes);
        // Every value now lands one line late: line 5 holds what line 4 held, and so on.
        const JobSpec job = read(bytes);
        EXPECT_EQ(job.tileAPath, "");
        EXPECT_EQ(job.tileBPath, "");
        EXPECT_EQ(job.isometric, 0);
    }
}

TEST(JobFile, ShortFilesReadEmptyFieldsAndZero)
{
    TempDir dir;
    for (const std::string& bytes : {std::string(kJobMagic), std::string(kJobMagic) + "\r\n"}) {
        const JobSpec job = read(bytes);
        EXPECT_EQ(job.tileAPath, "");
        EXPECT_EQ(job.maskPath[2], "");
        EXPECT_EQ(job.outputName, "");
        EXPECT_EQ(job.isometric, 0);
        EXPECT_EQ(job.rowShift, 0);
    }
}

TEST(JobFile, FieldsKeepTheirBytesAndLinesAfter26AreNeverRead)
{
    TempDir dir;
    std::string bytes = jobText("\n");
    bytes.replace(bytes.find("a.bmp"), 5, " tiles/a b.bmp \t");
    bytes += std::string("\xff\xfe\0 not text at all", 20);
    const JobSpec job = read(bytes);
    EXPECT_EQ(job.tileAPath, " tiles/a b.bmp \t");
    EXPECT_EQ(job.rowShift, 0);
}

TEST(JobFile, NumberRule)
{
    // Blanks and tabs may lead, then one sign, then digits up to the first other character; no
    // digits give 0. Larger values keep their low 32 bits: 4294967297 is 2^32 + 1 and gives 1,
    // while 2147483648 wraps to the lowest value, spelled -2147483647 - 1 because the literal
    // 2147483648 does not fit an int.
    const struct {
        const char* line;
        std::int32_t value;
    } cases[] = {
        {"1", 1}, {"-1", -1}, {"+3", 3}, {"7 word", 7}, {"0", 0}, {"", 0}, {"word", 0},
        {"0x1", 0}, {"- 1", 0}, {"--1", 0}, {" \t\t 12", 12}, {"4294967297", 1},
        {"2147483648", -2147483647 - 1}, {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(parseJobNumber(c.line), c.value) << '"' << c.line << '"';
}

TEST(JobFile, NumbersAreReadFromLines23And26)
{
    TempDir dir;
    const JobSpec job = read(jobText("\r\n", "\t-7 tiles", "4294967297"));
    EXPECT_EQ(job.isometric, -7);
    EXPECT_EQ(job.rowShift, 1);
}

TEST(JobFile, WrongFirstLineIsAnInvalidJobFile)
{
    TempDir dir;
    const std::string rest = jobText("\n").substr(std::string(kJobMagic).size());
    for (const std::string& bytes : {std::string(), "_33vt+ " + rest, "_33VT+" + rest, "\xEF\xBB" + jobText("\n"),
                                     "\xEF\xBB\xBF\xEF\xBB\xBF" + jobText("\n"), "\n" + jobText("\n"), " \xEF\xBB\xBF" + jobText("\n")}) {
        writeFile("job.txt", bytes);
        const Result<JobSpec> job = readJobFile("job.txt");
        EXPECT_FALSE(job);
        EXPECT_EQ(job.error, "invalid job-file");
    }
}

// Editors on Windows may save the classic job with a byte-order mark before the magic.
TEST(JobFile, AByteOrderMarkBeforeTheMagicIsSkipped)
{
    TempDir dir;
    for (const char* lineEnd : {"\n", "\r\n"}) {
        const JobSpec job = read("\xEF\xBB\xBF" + jobText(lineEnd));
        EXPECT_EQ(job.tileAPath, "a.bmp");
        EXPECT_EQ(job.maskPath[2], "m2.bmp");
        EXPECT_EQ(job.isometric, 1);
    }
}

// readJob: the magic line, after an optional byte-order mark, makes a classic job; anything else
// is TOML.
TEST(JobFile, EitherFormatIsReadByItsFirstLine)
{
    TempDir dir;
    // The masks west and south_west land in maskPath[0] and maskPath[1], as in the classic text,
    // so the same checks serve both formats.
    const std::string toml = "shape = \"square\"\noutput = \"out\"\n[[terrain]]\ntile = \"a.bmp\"\n[[terrain]]\ntile = \"b.bmp\"\n"
                             "masks = { west = \"m0.bmp\", south_west = \"m1.bmp\" }\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* error;  // nullptr: read, as a TOML job when `toml`
        bool toml;
    } cases[] = {
        {"classic", jobText("\n"), nullptr, false},
        {"classic after a byte-order mark", "\xEF\xBB\xBF" + jobText("\r\n"), nullptr, false},
        {"TOML", toml, nullptr, true},
        {"TOML after a byte-order mark", "\xEF\xBB\xBF" + toml, nullptr, true},
        {"a magic line with a blank after it: TOML", "_33vt+ \n", "invalid job-file (job.txt:1:6: Error while parsing key-value pair: expected '=', saw '+')", true},
        {"an empty file: TOML", "", "invalid job-file (job.txt:1: shape is missing: \"square\" or \"isometric\")", true},
    };
    for (const auto& c : cases) {
        writeFile("job.txt", c.bytes);
        const Result<JobSpec> job = readJob("job.txt");
        if (c.error) {
            EXPECT_EQ(job.error, c.error) << c.name;
            continue;
        }
        ASSERT_TRUE(job) << c.name << ": " << job.error;
        EXPECT_EQ(job->tileAPath, "a.bmp") << c.name;
        EXPECT_EQ(job->maskPath[1], "m1.bmp") << c.name;
        EXPECT_EQ(job->outputName, "out") << c.name;
        EXPECT_EQ(job->createOutputParents, c.toml) << c.name;  // the TOML job's rule only
    }
    // Named as a TOML job, it gets the TOML reader's message alone.
    writeFile("job.quilt.toml", "_33vt+ \n");
    EXPECT_EQ(readJob("job.quilt.toml").error, "job.quilt.toml:1:6: Error while parsing key-value pair: expected '=', saw '+'");
    for (const std::string& path : {std::string("missing.txt"), dir.path})
        EXPECT_EQ(readJob(path).error, "can't open job-file") << path;
}

TEST(JobFile, FileThatCannotBeOpened)
{
    TempDir dir;
    // dir.path names a folder, which exists but cannot be read as a job, and gets the same message
    // as a missing file.
    for (const std::string& path : {std::string("missing.txt"), dir.path, std::string()}) {
        const Result<JobSpec> job = readJobFile(path);
        EXPECT_FALSE(job) << path;
        EXPECT_EQ(job.error, "can't open job-file") << path;
    }
}

}  // namespace
