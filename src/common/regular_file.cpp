/*
 * Opens a path for reading only if it holds a regular file, checking the type by path before the
 * open and by descriptor after it. A missing path leaves FFile at -1 without throwing. Read then
 * hands out bytes in sequence until the destructor closes the descriptor.
 */
#include "common/regular_file.h"

#include "common/layer_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What stands at a path in place of a regular file, for the message that refuses it.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "something else";
}

} // namespace

RegularFile::RegularFile(const std::string& path) : FPath(path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // A dangling link also ends here, but a file used as a folder (ENOTDIR) throws.
        if (errno == ENOENT) {
            return;
        }
        throw FileOpenError(std::strerror(errno));
    }
    RefuseUnlessRegular(info.st_mode);
    // Not blocking, in case a pipe took the file's place since it was looked at.
    FFile = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (FFile < 0) {
        throw FileOpenError(std::strerror(errno));
    }
    if (fstat(FFile, &info) != 0) {
        // Saved because close may change errno; closed here because a throwing constructor never
        // runs the destructor.
        const int error = errno;
        close(FFile);
        FFile = -1;
        throw FileOpenError(std::strerror(error));
    }
    RefuseUnlessRegular(info.st_mode);
    FSize = static_cast<std::uint64_t>(info.st_size);
}

RegularFile::~RegularFile() {
    if (FFile >= 0) {
        close(FFile);
    }
}

std::size_t RegularFile::Read(char* into, std::size_t size) {
    for (;;) {
        const ssize_t got = read(FFile, into, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // A signal before any byte arrived only repeats the read.
        if (errno != EINTR) {
            throw LayerError("Cannot read " + Quoted(FPath) + ": " + std::strerror(errno));
        }
    }
}

void RegularFile::RefuseUnlessRegular(unsigned mode) {
    if (!S_ISREG(mode)) {
        // The check before the open has no descriptor to close yet.
        if (FFile >= 0) {
            close(FFile);
            FFile = -1;
        }
        throw FileOpenError("it is " + KindOf(mode) + ", not a regular file");
    }
}
