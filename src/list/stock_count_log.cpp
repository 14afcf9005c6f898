#include "list/stock_count_log.h"

#include "common/atomic_file.h"
#include "common/layer_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kScanWord = "scan\t";
constexpr std::string_view kLimitWord = "limit\t";

[[noreturn]] void Fail(const std::string& path, const char* doing) {
    throw LayerError("The count " + Quoted(path) + " cannot be " + doing + ": " +
                     std::strerror(errno));
}

// A text stays on its line: a line feed, a carriage return and the backslash are written as
// \n, \r and \\.
std::string Escaped(std::string_view text) {
    std::string line;
    for (const char character : text) {
        switch (character) {
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\\':
            line += "\\\\";
            break;
        default:
            line += character;
        }
    }
    return line;
}

std::string Unescaped(std::string_view line) {
    std::string text;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] == '\\' && at + 1 < line.size()) {
            const char next = line[++at];
            text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            text += line[at];
        }
    }
    return text;
}

} // namespace

std::vector<StockCountLog::Entry> StockCountLog::Read(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return {};
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw LayerError("The count " + Quoted(path) + " cannot be read: not a regular file");
    }
    const std::string bytes = ReadWholeFile(path);
    std::vector<Entry> entries;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(bytes.data() + start, end - start);
        if (line.starts_with(kScanWord)) {
            entries.push_back({Entry::Scan, Unescaped(line.substr(kScanWord.size()))});
        } else if (line.starts_with(kLimitWord)) {
            entries.push_back({Entry::Limit, Unescaped(line.substr(kLimitWord.size()))});
        }
    }
    return entries;
}

// The count lies in the working folder, which others may write (a shared store folder): a link
// is followed only as the writer of config.ini follows one, and only to a regular file, so a
// planted link or pipe never has a count empty or block a file of the user who counts.
StockCountLog::StockCountLog(std::string path, bool fresh) : FPath(std::move(path)) {
    const std::string target = FollowLinks(FPath);
    FFile = ::open(target.c_str(),
                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (FFile < 0) {
        Fail(FPath, "opened");
    }
    struct stat info {};
    const bool regular = ::fstat(FFile, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || (fresh && ::ftruncate(FFile, 0) != 0)) {
        const int error = errno;
        ::close(FFile);
        FFile = -1;
        if (!regular) {
            throw LayerError("The count " + Quoted(FPath) +
                             " cannot be opened: not a regular file");
        }
        errno = error;
        Fail(FPath, "emptied");
    }
}

StockCountLog::~StockCountLog() {
    if (FFile >= 0) {
        ::close(FFile);
    }
}

// One write per line, so a crash leaves whole lines and at most a last one cut off, which
// reading leaves out.
void StockCountLog::Add(const Entry& entry) {
    const std::string line = std::string(entry.What == Entry::Scan ? kScanWord : kLimitWord) +
                             Escaped(entry.Text) + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t step = ::write(FFile, line.data() + written, line.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            Fail(FPath, "written");
        }
        written += static_cast<std::size_t>(step);
    }
    if (::fdatasync(FFile) != 0) {
        Fail(FPath, "written");
    }
}

void StockCountLog::Remove() {
    if (::unlink(FPath.c_str()) != 0 && errno != ENOENT) {
        Fail(FPath, "removed");
    }
}
