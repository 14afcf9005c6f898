#pragma once

#include <string>
#include <string_view>

// Writes `bytes` to `path` so that the file either keeps its old state or holds all of
// `bytes`: the data goes to a temporary file beside the target, is flushed to disk and is
// then renamed over it. Throws LayerError naming the file and the reason on any failure,
// after removing the temporary file.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads the whole file. Throws LayerError naming the file and the reason when it cannot.
std::string ReadWholeFile(const std::string& path);
