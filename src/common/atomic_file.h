#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What writing does when the target exists already.
enum class ExistingFile { Replace, Refuse };

// Writes `bytes` to `path` so that the file either keeps its old state or holds all of
// `bytes`: the data goes to a temporary file beside the target, is flushed to disk and is
// then moved into place. Throws LayerError naming the file and the reason on any failure,
// after removing the temporary file. With ExistingFile::Refuse a file that appeared at `path`
// meanwhile is left alone and the error says it already exists.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         ExistingFile existing = ExistingFile::Replace);

// The same, for a file written piece by piece: the pieces go to a temporary file beside the
// target, and Commit() flushes it and moves it into place. A writer destroyed without Commit()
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

    std::string FPath;
    ExistingFile FExisting;
    std::string FTemporary;
    int FFile = -1;
    std::int64_t FWritten = 0;
};

// Reads the whole file. Throws LayerError naming the file and the reason when it cannot.
std::string ReadWholeFile(const std::string& path);
