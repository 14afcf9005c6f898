#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A stock-cli (or stock) process started by a test, with its standard error going to a file.
class CliProcess {
public:
    // Starts the built stock-cli with the words after its name; its standard output goes to
    // `outputFile`, or nowhere.
    CliProcess(const std::vector<std::string>& words, const std::string& errorFile,
               const std::string& outputFile = "/dev/null");
    // Starts another program the same way.
    CliProcess(const std::string& program, const std::vector<std::string>& words,
               const std::string& errorFile, const std::string& outputFile);
    // Kills the process if it still runs, and waits for it.
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Running();
    pid_t Pid() const { return FChild; }
    // Waits for the end; the exit code, or -1 when a signal ended the process or it ran past
    // a minute and was killed.
    int Wait();
    // Ends the process with SIGKILL; true when the signal, not an exit, ended it.
    bool Kill();

private:
    pid_t FChild = -1;
    bool FEnded = false;
    int FStatus = 0;
};
