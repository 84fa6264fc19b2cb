/*
 * Reads a shared option and builds the text for usage errors.
 */
#include "app/shared_options.h"

OptionRead readRelativeToJob(const std::string& argument, bool& relativeToJob)
{
    if (argument != kRelativeToJobOption) return OptionRead::notThisOption;
    if (relativeToJob) return OptionRead::givenTwice;
    relativeToJob = true;
    return OptionRead::taken;
}

std::string usageErrorText(const std::string& program, const std::string& problem, const std::string& usage)
{
    const std::size_t end = usage.find("\n\n");
    // end + 1 keeps the newline of the synopsis's last line: "a\nb\n\nc" gives "a\nb\n". Without
    // an empty line the whole usage is shown.
    return program + ": " + problem + "\n" + usage.substr(0, end == std::string::npos ? usage.size() : end + 1) + "Try '" + program +
           " --help' for more.\n";
}
