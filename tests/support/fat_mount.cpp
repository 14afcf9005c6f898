/*
 * Makes a small FAT image, mounts it with fusefat and unmounts it again in the destructor. Each
 * step runs an external program through RunQuietly, and a nonzero result stops the constructor
 * with an exception.
 */
#include "support/fat_mount.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// mkfs.vfat -C takes the size in blocks of 1024 bytes, so 8192 makes an image of 8 MiB.
constexpr const char* kImageKilobytes = "8192";

// Runs the program with its output thrown away; its exit status, or -1 when it did not run.
int RunQuietly(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails, so a program that is not installed gives status 127,
        // which the constructor treats like any other failure.
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace

FatMount::FatMount(const std::string& folder) : FPath(folder + "/fat") {
    const std::string image = folder + "/fat.img";
    if (mkdir(FPath.c_str(), 0755) != 0) {
        throw std::runtime_error("cannot make the mount point " + FPath);
    }
    if (RunQuietly({"mkfs.vfat", "-C", image, kImageKilobytes}) != 0) {
        throw std::runtime_error("mkfs.vfat cannot make " + image);
    }
    if (RunQuietly({"fusefat", "-o", "rw+", image, FPath}) != 0) {
        throw std::runtime_error("fusefat cannot mount " + image);
    }
}

FatMount::~FatMount() {
    // The result is ignored, as a destructor should not throw.
    RunQuietly({"fusermount", "-u", FPath});
}

bool FatMount::Available() {
    return access("/dev/fuse", R_OK | W_OK) == 0;
}
