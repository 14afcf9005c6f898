// Feeds arbitrary bytes to the INI reader as config.ini and restores, saves and restores again
// the column order over it. The text must survive a second reading unchanged, the restored
// arrangement must hold each column once, saving must give back exactly the saved arrangement,
// and no value outside the column order may change.

#include "common/ini_file.h"
#include "list/column_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

struct KeyName {
    std::string Section;
    std::string Key;
};

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsColumnKey(const KeyName& name) {
    std::string section = name.Section;
    std::transform(section.begin(), section.end(), section.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return section == "columnorder" && name.Key.size() == 1 && name.Key[0] >= '0' &&
           name.Key[0] <= '9';
}

// The section and key names the input mentions, roughly as a reader of the file would see
// them: the text between the first '[' and ']' of a line, the text before a line's '='.
std::vector<KeyName> MentionedNames(std::string_view text) {
    std::vector<KeyName> names;
    std::string section;
    while (!text.empty() && names.size() < 64) {
        const auto end = text.find('\n');
        std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line = Trimmed(line.substr(0, line.size() - 1));
        }
        if (!line.empty() && line.front() == '[') {
            const auto close = line.find(']');
            if (close != std::string_view::npos) {
                section = std::string(Trimmed(line.substr(1, close - 1)));
            }
        } else if (const auto equals = line.find('='); equals != std::string_view::npos) {
            names.push_back({section, std::string(Trimmed(line.substr(0, equals)))});
        }
    }
    return names;
}

// A folder of the run's own in the temporary folder (TMPDIR), which run-fuzzers.sh points
// into its scratch folder and removes; libFuzzer ends without running exit handlers.
const std::string& ConfigPath() {
    static const std::string path = [] {
        std::string folder = std::filesystem::temp_directory_path() / "fuzz_ini_file.XXXXXX";
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        return folder + "/config.ini";
    }();
    return path;
}

void WriteConfig(std::string_view bytes) {
    std::ofstream file(ConfigPath(), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::abort();
    }
}

bool IsArrangement(ColumnArrangement arrangement) {
    std::sort(arrangement.begin(), arrangement.end());
    for (int column = 0; column < 10; ++column) {
        if (arrangement[column] != column) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const IniFile parsed = IniFile::Parse(bytes);
    if (IniFile::Parse(parsed.Text()).Text() != parsed.Text()) {
        std::abort();
    }
    const std::vector<KeyName> names = MentionedNames(bytes);
    std::vector<std::optional<std::string>> before;
    for (const KeyName& name : names) {
        before.push_back(parsed.ReadString(name.Section, name.Key));
    }

    WriteConfig(bytes);
    const ColumnArrangement restored = LoadColumnOrder(ConfigPath(), DeclaredColumnArrangement());
    if (!IsArrangement(restored)) {
        std::abort();
    }
    ColumnArrangement saved = restored;
    std::rotate(saved.begin(), saved.begin() + bytes.size() % 10, saved.end());
    SaveColumnOrder(ConfigPath(), saved);
    if (LoadColumnOrder(ConfigPath(), DeclaredColumnArrangement()) != saved) {
        std::abort();
    }
    const IniFile rewritten = IniFile::Load(ConfigPath());
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!IsColumnKey(names[i]) &&
            rewritten.ReadString(names[i].Section, names[i].Key) != before[i]) {
            std::abort();
        }
    }
    return 0;
}
