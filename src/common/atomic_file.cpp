#include "common/atomic_file.h"

#include "common/layer_error.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::size_t kLongestName = NAME_MAX;
constexpr std::string_view kTemporarySuffix = ".XXXXXX";

// A name beside the target for a temporary file: the target's name with six places for
// mkstemp, the name shortened where it would grow past the longest name a folder takes.
std::string TemporaryNameFor(const std::string& path) {
    const std::string name = BaseNameOf(path);
    const std::string kept = name.substr(0, kLongestName - kTemporarySuffix.size());
    return path.substr(0, path.size() - name.size()) + kept + std::string(kTemporarySuffix);
}

// Whether a link may be followed: as the kernel's rule for protected links has it, the link
// belongs to the user who runs the program, or its folder is no world-writable folder with the
// sticky bit and the link belongs to the folder's owner. A link another user planted in a
// shared folder would otherwise have the program rewrite a file of the user who runs it.
bool MayFollow(const struct stat& link, const std::string& folder) {
    if (link.st_uid == geteuid()) {
        return true;
    }
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        return false;
    }
    const bool sharedSticky = (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) != 0;
    return !sharedSticky && link.st_uid == info.st_uid;
}

// Whether an existing file may be replaced: the user may write it, and a file without any
// write bit counts as read-only for root too, whose access check always passes. 0 or the
// reason it may not.
int ReplaceRefusal(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return EACCES;
    }
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// Whether a failure to set a file's mode means the file system keeps none (FAT, some network
// and FUSE file systems): such a file is written all the same, with the mode it gives.
bool KeepsNoMode(int error) {
    return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

// Links an open file that has no name yet to `name`; 0 or the reason it failed. Linking by the
// descriptor itself needs a privilege (without it the call fails as if nothing were there);
// linking its /proc entry does not.
int LinkOpenFile(int file, const std::string& name) {
    if (linkat(file, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    if (errno != ENOENT) {
        return errno;
    }
    const std::string entry = "/proc/self/fd/" + std::to_string(file);
    if (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    return errno;
}

// Links an open file that has no name yet to a free temporary name beside `path`, which the
// caller then renames into place; 0 or the reason it failed.
int LinkUnderTemporaryName(int file, const std::string& path, std::string& temporary) {
    std::mt19937_64 pick(std::random_device{}());
    constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        temporary = TemporaryNameFor(path);
        for (std::size_t place = temporary.size() - kTemporarySuffix.size() + 1;
             place < temporary.size(); ++place) {
            temporary[place] = kLetters[pick() % kLetters.size()];
        }
        const int error = LinkOpenFile(file, temporary);
        if (error != EEXIST) {
            return error;
        }
    }
    return EEXIST;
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

// Moves the complete named temporary file to the target; errors name `shown`. To refuse an
// existing target the file is linked, which fails atomically when the name is taken; where the
// file system has no links the name is checked first.
void MoveIntoPlace(const std::string& temporary, const std::string& path, const std::string& shown,
                   ExistingFile existing) {
    if (existing == ExistingFile::Refuse) {
        if (link(temporary.c_str(), path.c_str()) == 0) {
            unlink(temporary.c_str());
            return;
        }
        const int linkError = errno;
        struct stat taken {};
        if (linkError == EEXIST || lstat(path.c_str(), &taken) == 0) {
            unlink(temporary.c_str());
            throw LayerError(Quoted(shown) + " already exists");
        }
        if (linkError != EPERM && linkError != ENOTSUP && linkError != EXDEV) {
            unlink(temporary.c_str());
            throw LayerError("Cannot write " + Quoted(shown) + ": " + SystemReason(linkError));
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        unlink(temporary.c_str());
        throw LayerError("Cannot write " + Quoted(shown) + ": " + SystemReason(renameError));
    }
}

} // namespace

std::string FollowLinks(const std::string& path) {
    constexpr int kMostLinks = 40;
    std::string current = path;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        if (!MayFollow(info, DirectoryOf(current))) {
            throw LayerError(Quoted(path) + " is a link not owned by you and was not written");
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            return current;
        }
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : DirectoryOf(current) + "/" + target;
    }
    throw LayerError("Cannot write " + Quoted(path) + ": " + SystemReason(ELOOP));
}

AtomicFileWriter::AtomicFileWriter(const std::string& path, ExistingFile existing)
    : FPath(path), FTarget(existing == ExistingFile::Replace ? FollowLinks(path) : path),
      FExisting(existing) {
    struct stat target {};
    const bool targetExists = stat(FTarget.c_str(), &target) == 0;
    if (existing == ExistingFile::Replace && targetExists) {
        if (!S_ISREG(target.st_mode)) {
            throw LayerError("Cannot write " + Quoted(path) + ": not a regular file");
        }
        if (const int refusal = ReplaceRefusal(FTarget, target); refusal != 0) {
            throw LayerError("Cannot write " + Quoted(path) + ": " + SystemReason(refusal));
        }
    }
    // A file without a name vanishes with the process that made it, however that ends; where
    // the file system has none, a named temporary file stands beside the target meanwhile.
    FFile = open(DirectoryOf(FTarget).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (FFile < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        FTemporary = TemporaryNameFor(FTarget);
        FFile = mkostemp(FTemporary.data(), O_CLOEXEC);
    }
    if (FFile < 0) {
        const int error = errno;
        FTemporary.clear();
        throw LayerError("Cannot create " + Quoted(path) + ": " + SystemReason(error));
    }
    const mode_t mode = targetExists ? (target.st_mode & 07777) : DefaultFileMode();
    if (fchmod(FFile, mode) != 0 && !KeepsNoMode(errno)) {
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
        if (!FTemporary.empty()) {
            unlink(FTemporary.c_str());
        }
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
    // The data is on the disk before the file gets its name, so the name never shows less.
    if (fsync(FFile) != 0) {
        const int error = errno;
        Abandon();
        throw LayerError("Cannot write " + Quoted(FPath) + ": " + SystemReason(error));
    }
    if (FTemporary.empty()) {
        LinkIntoPlace();
    }
    const bool closed = close(FFile) == 0;
    const int closeError = errno;
    FFile = -1;
    if (!FTemporary.empty()) {
        if (!closed) {
            unlink(FTemporary.c_str());
            throw LayerError("Cannot write " + Quoted(FPath) + ": " + SystemReason(closeError));
        }
        MoveIntoPlace(FTemporary, FTarget, FPath, FExisting);
    }
    // Make the new name itself durable; a failure here leaves a complete file in place.
    const int directory = open(DirectoryOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
}

// Gives the complete file without a name its place. A refused existing file makes the link
// fail, atomically; a replaced one is renamed over from a temporary name, which stands only
// between those two calls.
void AtomicFileWriter::LinkIntoPlace() {
    if (FExisting == ExistingFile::Refuse) {
        const int error = LinkOpenFile(FFile, FTarget);
        if (error == EEXIST) {
            Abandon();
            throw LayerError(Quoted(FPath) + " already exists");
        }
        if (error != 0) {
            Abandon();
            throw LayerError("Cannot write " + Quoted(FPath) + ": " + SystemReason(error));
        }
        return;
    }
    std::string temporary;
    if (const int error = LinkUnderTemporaryName(FFile, FTarget, temporary); error != 0) {
        Abandon();
        throw LayerError("Cannot write " + Quoted(FPath) + ": " + SystemReason(error));
    }
    if (rename(temporary.c_str(), FTarget.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        Abandon();
        throw LayerError("Cannot write " + Quoted(FPath) + ": " + SystemReason(error));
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
