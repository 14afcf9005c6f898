#include "common/atomic_file.h"

#include "common/layer_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Permissions of a new file as open() would give them under the process's umask. The umask is
// read from /proc rather than set and restored, which would leave it 0 for a moment for every
// thread of the program.
mode_t DefaultFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Moves the complete temporary file to the target. To refuse an existing target the file is
// linked, which fails atomically when the name is taken; where the file system has no links
// the name is checked first.
void MoveIntoPlace(const std::string& temporary, const std::string& path, ExistingFile existing) {
    if (existing == ExistingFile::Refuse) {
        if (link(temporary.c_str(), path.c_str()) == 0) {
            unlink(temporary.c_str());
            return;
        }
        const int linkError = errno;
        struct stat taken {};
        if (linkError == EEXIST || lstat(path.c_str(), &taken) == 0) {
            unlink(temporary.c_str());
            throw LayerError(Quoted(path) + " already exists");
        }
        if (linkError != EPERM && linkError != ENOTSUP && linkError != EXDEV) {
            unlink(temporary.c_str());
            throw LayerError("Cannot write " + Quoted(path) + ": " + SystemReason(linkError));
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        throw LayerError("Cannot write " + Quoted(path) + ": " + SystemReason(renameError));
    }
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path, ExistingFile existing)
    : FPath(path), FExisting(existing), FTemporary(path + ".XXXXXX") {
    FFile = mkstemp(FTemporary.data());
    if (FFile < 0) {
        throw LayerError("Cannot create " + Quoted(path) + ": " + SystemReason(errno));
    }
    struct stat target {};
    const mode_t mode =
        stat(path.c_str(), &target) == 0 ? (target.st_mode & 07777) : DefaultFileMode();
    if (fchmod(FFile, mode) != 0) {
        const int error = errno;
        Abandon();
        throw LayerError("Cannot write " + Quoted(path) + ": " + SystemReason(error));
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

void AtomicFileWriter::Abandon() {
    if (FFile >= 0) {
        close(FFile);
        FFile = -1;
        unlink(FTemporary.c_str());
    }
}

void AtomicFileWriter::Write(std::string_view bytes) {
    if (!WriteAll(FFile, bytes)) {
        const int error = errno;
        Abandon();
        throw LayerError("Cannot write " + Quoted(FPath) + ": " + SystemReason(error));
    }
    // The disk starts on what is written while the rest is made, so the flush at the end
    // waits only for the last of it. Only a hint: a failure shows at that flush.
    sync_file_range(FFile, static_cast<off_t>(FWritten), static_cast<off_t>(bytes.size()),
                    SYNC_FILE_RANGE_WRITE);
    FWritten += static_cast<std::int64_t>(bytes.size());
}

void AtomicFileWriter::Commit() {
    const bool flushed = fsync(FFile) == 0;
    const int flushError = errno;
    const bool closed = close(FFile) == 0;
    const int closeError = errno;
    FFile = -1;
    if (!flushed || !closed) {
        unlink(FTemporary.c_str());
        throw LayerError("Cannot write " + Quoted(FPath) + ": " +
                         SystemReason(flushed ? closeError : flushError));
    }
    MoveIntoPlace(FTemporary, FPath, FExisting);
    // Make the rename itself durable; a failure here leaves a complete file in place.
    const int directory = open(DirectoryOf(FPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
}

void WriteFileAtomically(const std::string& path, std::string_view bytes, ExistingFile existing) {
    AtomicFileWriter file(path, existing);
    file.Write(bytes);
    file.Commit();
}

std::string ReadWholeFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw LayerError("Cannot open " + Quoted(path) + ": " + SystemReason(errno));
    }
    std::string bytes;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int readError = errno;
            close(fd);
            throw LayerError("Cannot read " + Quoted(path) + ": " + SystemReason(readError));
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}
