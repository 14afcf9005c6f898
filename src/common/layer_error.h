#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// An error of a file, CSV or INI layer. It is not handled where it arises: it ends the
// command it arose in and reaches the program's general error handler, which shows its text.
class LayerError : public std::runtime_error {
public:
    explicit LayerError(const std::string& message) : std::runtime_error(message) {}
};

// A name in double quotes, as the messages show a file or a printer queue.
inline std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}
