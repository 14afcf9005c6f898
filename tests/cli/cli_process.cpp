#include "cli_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr auto kLongestRun = std::chrono::minutes(1);

} // namespace

CliProcess::CliProcess(const std::vector<std::string>& words, const std::string& errorFile,
                       const std::string& outputFile)
    : CliProcess(STOCK_CLI_PATH, words, errorFile, outputFile) {}

CliProcess::CliProcess(const std::string& program, const std::vector<std::string>& words,
                       const std::string& errorFile, const std::string& outputFile) {
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    FChild = fork();
    if (FChild == 0) {
        const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (error < 0 || output < 0 || dup2(error, STDERR_FILENO) < 0 ||
            dup2(output, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
}

CliProcess::~CliProcess() {
    Kill();
}

bool CliProcess::Running() {
    if (!FEnded && FChild > 0 && waitpid(FChild, &FStatus, WNOHANG) == FChild) {
        FEnded = true;
    }
    return FChild > 0 && !FEnded;
}

int CliProcess::Wait() {
    const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Kill();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return FChild > 0 && WIFEXITED(FStatus) ? WEXITSTATUS(FStatus) : -1;
}

bool CliProcess::Kill() {
    if (Running()) {
        kill(FChild, SIGKILL);
        waitpid(FChild, &FStatus, 0);
        FEnded = true;
    }
    return FChild > 0 && WIFSIGNALED(FStatus) && WTERMSIG(FStatus) == SIGKILL;
}
