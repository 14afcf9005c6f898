#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What writing does when the target exists already.
enum class ExistingFile { Replace, Refuse };

// Writes `bytes` to `path` so that the file either keeps its old state or holds all of
// `bytes`: the data goes to a file without a name in the target's folder, is flushed to disk
// and is then linked into place, so a process killed meanwhile leaves nothing behind (where the
// file system has no unnamed files, a named temporary file beside the target serves). Throws
// LayerError naming the file and the reason on any failure, after removing the temporary file.
// With ExistingFile::Refuse a file that appeared at `path` meanwhile is left alone and the error
// says it already exists. With ExistingFile::Replace a symbolic link is written through to the
// file it names where the kernel's rule for protected links would follow it (else the error
// says it is a link not owned by you), and a file that may not be written, has no write bit
// or is not a regular file is refused, not replaced. On a file system that keeps no modes
// (FAT) the file is written with the mode it gives.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         ExistingFile existing = ExistingFile::Replace);

// The same, for a file written piece by piece: the pieces go to the temporary file, and
// Commit() flushes it and links it into place. A writer destroyed without Commit()
// (an error, a cancel) removes its temporary file, so the target never holds part of the data.
// Every failure throws LayerError naming the file and the reason.
class AtomicFileWriter {
public:
    AtomicFileWriter(const std::string& path, ExistingFile existing);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    void Abandon();
    void LinkIntoPlace();

    std::string FPath;
    // The file written: the path, or the file its symbolic links lead to.
    std::string FTarget;
    ExistingFile FExisting;
    // The named temporary file, where the file system has no unnamed ones.
    std::string FTemporary;
    int FFile = -1;
    std::int64_t FWritten = 0;
};

// The file `path` names, through its symbolic links, for writing: a link is written through
// where the kernel's rule for protected links would follow it (the link is the user's, or
// belongs to the owner of a folder that is not world-writable with the sticky bit); another
// user's link throws LayerError saying it is a link not owned by you and was not written.
std::string FollowLinks(const std::string& path);

// Reads the whole file. Throws LayerError naming the file and the reason when it cannot.
std::string ReadWholeFile(const std::string& path);
