/*
 * Keeps a settings file as its list of lines, so comments, blank lines and text it does not
 * understand survive an edit. Load checks the file's kind and size and hands its bytes to Parse,
 * which splits them. Reading and writing a value both find the section's header first and then
 * search for the key from there, afresh on each call, because an insertion shifts the line
 * numbers. Changes stay in memory until Save writes the joined lines.
 */
#include "common/ini_file.h"

#include "common/ascii_case.h"
#include "common/atomic_file.h"
#include "common/layer_error.h"

#include <algorithm>
#include <filesystem>

namespace {

// A settings file is a few lines; anything larger is refused rather than read into memory.
constexpr std::uintmax_t kMaxFileSize = 4 * 1024 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The name of a section header line "[name]", or none for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const auto text = Trimmed(line);
    if (text.empty() || text.front() != '[') {
        return std::nullopt;
    }
    // The first "]" ends the name and whatever follows is ignored, so "[Store] ; main" names
    // "Store". A "[" line without "]" is neither header nor entry.
    const auto close = text.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trimmed(text.substr(1, close - 1));
}

// Both views point into the line they were cut from and last only as long as that string is
// unchanged.
struct IniEntry {
    std::string_view Key;
    std::string_view Value;
};

// The key and value of a "key=value" line; none for comments, headers and other lines.
std::optional<IniEntry> EntryOf(std::string_view line) {
    const auto text = Trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '#' || text.front() == '[') {
        return std::nullopt;
    }
    // Only the first "=" separates, so "Server=host=db port=5432" gives the key "Server" and the
    // value "host=db port=5432".
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return IniEntry{Trimmed(text.substr(0, equals)), Trimmed(text.substr(equals + 1))};
}

} // namespace

IniFile IniFile::Load(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto status = fs::status(fileName, error);
    if (status.type() == fs::file_type::not_found) {
        // A missing file is no error: it reads as an empty one, in which every lookup finds
        // nothing.
        return {};
    }
    if (status.type() == fs::file_type::regular) {
        const auto size = fs::file_size(fileName, error);
        if (!error && size > kMaxFileSize) {
            throw LayerError("Cannot read " + Quoted(fileName) +
                             ": the file is too large for a settings file");
        }
    } else if (status.type() != fs::file_type::none && status.type() != fs::file_type::unknown) {
        throw LayerError("Cannot read " + Quoted(fileName) + ": not a regular file");
    }
    // A file whose status or size could not be learned also comes here, so that ReadWholeFile
    // reports the system's reason if it cannot be read.
    return Parse(ReadWholeFile(fileName));
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile file;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        file.FByteOrderMark = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    // A line ends at CR LF, at a lone LF or at a lone CR (as an old Mac editor writes them).
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        // Without a further line end, substr takes the whole rest. A line end at the very end of
        // the text adds no empty line: "a=1" with or without one is a single line.
        file.FLines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crLf ? 2 : 1));
    }
    return file;
}

std::optional<std::string> IniFile::ReadString(std::string_view section,
                                               std::string_view key) const {
    const auto header = FindSection(section);
    if (!header) {
        return std::nullopt;
    }
    const auto line = FindKey(*header, key);
    if (!line) {
        return std::nullopt;
    }
    // FindKey returns only lines that EntryOf accepts, so the dereference holds. "Key=" yields an
    // empty string, not none.
    return std::string(EntryOf(FLines[*line])->Value);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(value);
    const auto header = FindSection(section);
    if (!header) {
        FLines.push_back("[" + std::string(section) + "]");
        FLines.push_back(std::move(entry));
        return;
    }
    if (const auto line = FindKey(*header, key)) {
        // The whole line is replaced, so its spacing and the key's old capitals give way to the
        // caller's spelling.
        FLines[*line] = std::move(entry);
        return;
    }
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(EndOfSection(*header)),
                  std::move(entry));
}

// Every line gets CR LF, whichever line end it was read with, the last one included.
std::string IniFile::Text() const {
    std::string text = FByteOrderMark ? std::string(kByteOrderMark) : std::string();
    for (const auto& line : FLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void IniFile::Save(const std::string& fileName) const {
    WriteFileAtomically(fileName, Text());
}

std::optional<std::size_t> IniFile::FindSection(std::string_view section) const {
    // The first section of that name wins; keys under a later header of the same name are not
    // seen.
    for (std::size_t line = 0; line < FLines.size(); ++line) {
        const auto name = SectionName(FLines[line]);
        if (name && EqualIgnoringAsciiCase(*name, section)) {
            return line;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(std::size_t header, std::string_view key) const {
    for (std::size_t line = header + 1; line < FLines.size() && !SectionName(FLines[line]);
         ++line) {
        const auto entry = EntryOf(FLines[line]);
        if (entry && EqualIgnoringAsciiCase(entry->Key, key)) {
            return line;
        }
    }
    return std::nullopt;
}

// The place just after the section's last line that is not blank, so a new key goes before the
// blank lines that set off the next header. With the header at 0, "a=1" at 1, a blank at 2 and
// "[B]" at 3 it returns 2; for a section without content, the line after the header.
std::size_t IniFile::EndOfSection(std::size_t header) const {
    std::size_t end = header + 1;
    for (std::size_t line = header + 1; line < FLines.size() && !SectionName(FLines[line]);
         ++line) {
        if (!Trimmed(FLines[line]).empty()) {
            end = line + 1;
        }
    }
    return end;
}
