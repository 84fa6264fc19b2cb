/*
 * Builds the reporter that sends results to standard output and messages to standard error.
 */
#include "app/batch_report.h"

#include <cstdio>

#include "app/ending.h"
#include "platform/line_breaks.h"

BatchReporter standardReporter()
{
    return {
        .result =
            [](const std::string& line) {
                std::fputs((line + "\n").c_str(), stdout);
                // A failed flush sets the stream's error flag, which stays set for resultsKept to
                // find.
                std::fflush(stdout);
            },
        .message =
            [](const std::string& text) {
                std::fflush(stdout);
                std::fputs(("quiltforge-batch: " + withLineFeeds(text) + "\n").c_str(), stderr);
            },
        .resultsKept = standardOutputWritten,
    };
}
