/*
 * Compares two pictures for a gtest assertion, size first and then pixel by pixel. A size mismatch
 * returns at once with no pictures written; differing pixels leave both as bitmaps in one folder
 * under the temporary directory.
 */
#include "tests/support/picture_compare.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "image/bmp_write.h"

testing::AssertionResult samePicture(const Picture& expected, const Picture& actual,
                                     const std::string& name)
{
    std::ostringstream report;
    if (expected.width != actual.width || expected.height != actual.height) {
        report << name << ": size " << actual.width << " x " << actual.height << ", expected "
               << expected.width << " x " << expected.height;
        return testing::AssertionFailure() << report.str();
    }
    std::size_t mismatches = 0, first = 0;
    // The count goes up only for a differing pixel, and its old value is 0 just once, so first
    // keeps the earliest index.
    for (std::size_t i = 0; i < expected.pixels.size(); ++i)
        if (expected.pixels[i] != actual.pixels[i] && mismatches++ == 0) first = i;
    if (mismatches == 0) return testing::AssertionSuccess();
    const char* base = std::getenv("TMPDIR");
    const std::string folder = std::string(base && *base ? base : "/tmp") + "/quiltforge-test-pictures";
    std::filesystem::create_directories(folder);
    writeFileBytes(folder + "/" + name + "-expected.bmp", encodeBmp24(expected));
    writeFileBytes(folder + "/" + name + "-actual.bmp", encodeBmp24(actual));
    // Index 23 in a picture 10 wide is reported as (3, 2). std::hex stays in force on the stream,
    // so the decimal numbers have to come before it.
    report << name << ": " << mismatches << " pixels differ; first at (" << first % expected.width << ", "
           << first / expected.width << "): 0x" << std::hex << actual.pixels[first] << ", expected 0x"
           << expected.pixels[first] << "; pictures in " << folder;
    return testing::AssertionFailure() << report.str();
}
