#include "app/shared_options.h"

OptionRead readRelativeToJob(const std::string& argument, bool& relativeToJob)
{
    if (argument != kRelativeToJobOption) return OptionRead::notThisOption;
    if (relativeToJob) return OptionRead::givenTwice;
    relativeToJob = true;
    return OptionRead::taken;
}
