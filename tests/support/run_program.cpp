/*
 * Runs a program as a forked child with both outputs sent to temporary files, waits for it, then
 * reads the files back, removes them and returns the text with the exit status.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/support/files.h"

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    // Output goes through files, so neither pipe can fill up while we wait.
    char outName[] = "/tmp/quiltforge-run-out-XXXXXX";
    char errName[] = "/tmp/quiltforge-run-err-XXXXXX";
    const int out = mkstemp(outName), err = mkstemp(errName);
    if (out < 0 || err < 0) throw std::runtime_error("mkstemp failed");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The copies on 1 and 2 stay open across execv, so the program writes to the files
        // unknowingly.
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int wait = 0;
    waitpid(child, &wait, 0);
    close(out);
    close(err);
    ProgramRun run;
    // An exit with 3 gives 3; an end by signal 11 gives -1 and a last line in err naming the
    // signal.
    run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    run.out = fixtures::readFile(outName);
    run.err = fixtures::readFile(errName);
    if (WIFSIGNALED(wait)) run.err += "ended by signal " + std::to_string(WTERMSIG(wait)) + "\n";
    unlink(outName);
    unlink(errName);
    return run;
}
