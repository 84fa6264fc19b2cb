#include <cstdio>
#include <string>
#include <vector>

#include "app/driver.h"

int main(int argc, char** argv)
{
    const ProgramRequest request = parseProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (request.kind) {
    case ProgramRequest::Kind::help:
        std::fputs(kProgramUsage, stdout);
        return 0;
    case ProgramRequest::Kind::version:
        std::printf("quiltforge %s\n", QF_VERSION);
        return 0;
    case ProgramRequest::Kind::usageError:
        std::fprintf(stderr, "quiltforge: %s\n%s", request.problem.c_str(), kProgramUsage);
        return 2;
    case ProgramRequest::Kind::run:
        break;
    }
    return runProgram(request.jobPath);
}
