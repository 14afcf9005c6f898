#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// A file could not be opened for reading; the text is the reason alone ("it is a folder, not a
// regular file"), so the caller says what it was opened for.
class FileOpenError : public std::runtime_error {
public:
    explicit FileOpenError(const std::string& reason) : std::runtime_error(reason) {}
};

// A file open for reading. Only a regular file is opened: a pipe would wait for a writer and a
// device could give bytes without end.
class RegularFile {
public:
    // Nothing is open when nothing stands at the path; anything else that keeps it from being
    // opened, a folder, a pipe or a device at the path included, throws FileOpenError.
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool Exists() const { return FFile >= 0; }
    // The file's size when it was opened.
    std::uint64_t Size() const { return FSize; }

    // The next bytes of the file, at most `size`; 0 at its end. A failed read throws
    // LayerError naming the file and the reason.
    std::size_t Read(char* into, std::size_t size);

private:
    // Closes the file and throws unless `mode` is a regular file's.
    void RefuseUnlessRegular(unsigned mode);

    std::string FPath;
    int FFile = -1;
    std::uint64_t FSize = 0;
};
