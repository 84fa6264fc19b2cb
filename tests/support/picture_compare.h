#pragma once
#include <gtest/gtest.h>

#include <string>

#include "image/colour.h"

// Equal size and pixels; otherwise reports the mismatch count and the first differing pixel,
// and writes both pictures as <name>-expected.bmp and <name>-actual.bmp for a look.
testing::AssertionResult samePicture(const Picture& expected, const Picture& actual,
                                     const std::string& name = "picture");
