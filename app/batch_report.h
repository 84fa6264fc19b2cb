#pragma once
#include <functional>
#include <string>

// Where the batch command's lines go. Results are a line each: the folders it wrote, --check's
// verdicts, the paths of the files --new, --to-toml and --write-masks wrote. Messages are the
// errors and warnings, a text each, its lines ended by CR LF. The batch tells both from one
// thread, in the order they are to be read.
struct BatchReporter {
    std::function<void(const std::string& line)> result;
    std::function<void(const std::string& text)> message;
    // Asked last: whether every result reached its reader. False fails the run.
    std::function<bool()> resultsKept;
};

// The command's own: a result a line on standard output; a message a line on standard error,
// "quiltforge-batch: TEXT" with TEXT's line breaks as line feeds. Standard output is flushed
// after each result and so before each message: the two keep their order in one file, and a
// reader at the other end of a pipe has each result as soon as it is told.
BatchReporter standardReporter();
