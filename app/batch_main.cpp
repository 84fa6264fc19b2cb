/*
 * Runs the batch command from its command line to an exit status: help and version only print, a
 * usage error gives 2, and the other kinds go to runJobWriter or runBatch.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/ending.h"
#include "app/shared_options.h"
#include "platform/command_line.h"

int main(int argc, char** argv)
{
    // Declared outside the run, since its message function must still exist to tell what the run
    // threw.
    const BatchReporter reporter = standardReporter();
    return runToTheEnd(
        [argc, argv, &reporter] {
            // Parsed inside the run, so that an exception here also ends with status 1.
            const BatchRequest request = parseBatchArguments(ProgramArguments(argc, argv));
            switch (request.kind) {
            case BatchRequest::Kind::help:
                std::fputs(kBatchUsage, stdout);
                return statusAfterPrinting("quiltforge-batch");
            case BatchRequest::Kind::version:
                std::printf("quiltforge-batch %s\n", QF_VERSION);
                return statusAfterPrinting("quiltforge-batch");
            case BatchRequest::Kind::usageError:
                std::fputs(usageErrorText("quiltforge-batch", request.problem, kBatchUsage).c_str(), stderr);
                return 2;
            case BatchRequest::Kind::newJob:
            case BatchRequest::Kind::toToml:
            case BatchRequest::Kind::writeMasks:
                return runJobWriter(request, reporter);
            case BatchRequest::Kind::run:
                break;
            }
            return runBatch(request, reporter);
        },
        reporter.message);
}
