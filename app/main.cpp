/*
 * Turns the command line into one request and answers it: help and version print to stdout and end
 * there, while a run request goes on to runProgram.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/driver.h"
#include "app/desktop_ending.h"
#include "app/shared_options.h"
#include "platform/command_line.h"

int main(int argc, char** argv)
{
    return runToTheEnd([argc, argv] {
        const ProgramRequest request = parseProgramArguments(ProgramArguments(argc, argv));
        switch (request.kind) {
        case ProgramRequest::Kind::help:
            std::fputs(kProgramUsage, stdout);
            return statusAfterPrinting("quiltforge");
        case ProgramRequest::Kind::version:
            std::printf("quiltforge %s\n", QF_VERSION);
            return statusAfterPrinting("quiltforge");
        case ProgramRequest::Kind::usageError:
            std::fputs(usageErrorText("quiltforge", request.problem, kProgramUsage).c_str(), stderr);
            // The message went to stderr, so a script that captures stdout doesn't take usage text
            // for output.
            return 2;
        case ProgramRequest::Kind::run:
            break;
        }
        return runProgram(request);
    });
}
