#pragma once

#include <string>
#include <string_view>
#include <vector>

// The running count of a stock-taking in a file beside stock.db: one line per scan, and one
// each time the count's limit changes, each written and flushed to disk before the count goes
// on, so a crash or a closed window loses no scan and the count can be resumed from the file.
class StockCountLog {
public:
    static constexpr const char* kFileName = "stock-taking.txt";

    struct Entry {
        enum Kind { Scan, Limit };
        Kind What;
        std::string Text;
        bool operator==(const Entry&) const = default;
    };

    // The entries of the file in their order; none when there is no file. A last line without
    // its line end, cut off by a crash while it was written, is left out. Throws LayerError
    // when the file exists but cannot be read.
    static std::vector<Entry> Read(const std::string& path);

    // Opens the file for adding lines, creating it; `fresh` empties it first. Throws LayerError.
    StockCountLog(std::string path, bool fresh);
    ~StockCountLog();
    StockCountLog(const StockCountLog&) = delete;
    StockCountLog& operator=(const StockCountLog&) = delete;

    // Writes one line and flushes it; throws LayerError when it cannot.
    void Add(const Entry& entry);
    // Removes the file once the count is finished; throws LayerError when it cannot.
    void Remove();

private:
    std::string FPath;
    int FFile = -1;
};
