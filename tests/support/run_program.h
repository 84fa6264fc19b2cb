#pragma once
#include <string>
#include <vector>

// Runs a program in the current directory and waits for it; what it wrote and how it ended.
struct ProgramRun {
    int status = -1;  // the exit status, or -1 when it did not exit normally or did not start (err says which)
    std::string out;
    std::string err;
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments);
