#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's settings file, in the working directory.
constexpr const char* kSettingsFileName = "config.ini";

// An INI file kept line by line, so that writing a value changes only that value's line:
// other sections, other keys, comments, blank lines and the order of existing keys stay as
// they are. Section and key names match ASCII case-insensitively; the first section of a name
// and the first key of a name in it count. Written lines end in CR LF.
class IniFile {
public:
    // The file's content; a missing file gives an empty one. Throws LayerError when the file
    // exists but cannot be read, or is too large to be a settings file.
    static IniFile Load(const std::string& fileName);
    static IniFile Parse(std::string_view text);

    // The value of the key, trimmed of blanks and tabs; none when the section or key is missing.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Sets the key to the value as "key=value". A new key goes after the last entry of its
    // section, a new section at the end of the file.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;
    // Writes Text() to the file atomically; throws LayerError when it cannot.
    void Save(const std::string& fileName) const;

private:
    // The line index of the section's header, or none.
    std::optional<std::size_t> FindSection(std::string_view section) const;
    // The line index of the key within the section starting at `header`, or none.
    std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;
    // The index after the section's last line that is not blank.
    std::size_t EndOfSection(std::size_t header) const;

    bool FByteOrderMark = false;
    std::vector<std::string> FLines;
};
