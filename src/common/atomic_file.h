#pragma once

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

// Reads the whole file. Throws LayerError naming the file and the reason when it cannot.
std::string ReadWholeFile(const std::string& path);
