#include "csv/csv_export.h"

#include "common/atomic_file.h"
#include "common/layer_error.h"
#include "common/progress_sink.h"
#include "csv/csv_writer.h"
#include "csv/stock_csv_row.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <span>
#include <thread>

namespace {

// Rows are turned into text a piece at a time, each piece on a thread of its own and several
// pieces ahead of the one being written, so that an export of a sorted list waits neither for
// the memory its records lie scattered in nor for the encoding. Progress is reported after
// each piece.
constexpr std::size_t kPieceRows = 4096;

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string RowsText(std::span<const TOrmStock* const> records, char decimalSeparator) {
    CsvWriter writer;
    for (const TOrmStock* record : records) {
        if (record) {
            AddStockCells(writer, *record, decimalSeparator);
            writer.EndRow();
        }
    }
    return writer.TakeText();
}

std::string HeaderText() {
    CsvWriter writer;
    AddStockHeaderCells(writer);
    writer.EndRow();
    return writer.TakeText();
}

// The new file with its header row; null, the reason in `result`, when the path exists.
std::unique_ptr<AtomicFileWriter> StartFile(const std::string& path, CsvExportResult& result) {
    if (PathExists(path)) {
        result.Message = Quoted(path) + " already exists";
        return nullptr;
    }
    auto file = std::make_unique<AtomicFileWriter>(path, ExistingFile::Refuse);
    file->Write(HeaderText());
    return file;
}

// The pieces being encoded, in the order they are written, up to one per processor.
class PiecesAhead {
public:
    bool Full() const { return FAhead.size() >= FLimit; }
    bool Empty() const { return FAhead.empty(); }
    void Add(std::future<std::string> piece) { FAhead.push_back(std::move(piece)); }
    // Waits for the oldest piece's text.
    std::string TakeOldest() {
        std::string text = FAhead.front().get();
        FAhead.pop_front();
        return text;
    }

private:
    std::size_t FLimit = std::max(2u, std::thread::hardware_concurrency());
    std::deque<std::future<std::string>> FAhead;
};

} // namespace

CsvExportResult ExportStockCsv(const std::vector<const TOrmStock*>& records, char decimalSeparator,
                               const std::string& path, ProgressSink* progress) {
    CsvExportResult result;
    const auto started = StartFile(path, result);
    if (!started) {
        return result;
    }
    AtomicFileWriter& file = *started;

    // The records are only read meanwhile: the progress report that runs between pieces is
    // modal, so nothing can change the list while its rows are encoded.
    const std::span<const TOrmStock* const> all(records);
    PiecesAhead ahead;
    std::size_t nextStart = 0;
    const auto encodeNextPiece = [&] {
        const auto piece = all.subspan(nextStart, std::min(kPieceRows, all.size() - nextStart));
        ahead.Add(std::async(std::launch::async, RowsText, piece, decimalSeparator));
        nextStart += piece.size();
    };
    while (nextStart < all.size() && !ahead.Full()) {
        encodeNextPiece();
    }
    const auto total = static_cast<std::int64_t>(all.size());
    std::size_t done = 0;
    while (!ahead.Empty()) {
        const std::string text = ahead.TakeOldest();
        if (nextStart < all.size()) {
            encodeNextPiece();
        }
        file.Write(text);
        done = std::min(all.size(), done + kPieceRows);
        if (progress && !progress->Advance(static_cast<std::int64_t>(done), total)) {
            result.Cancelled = true;
            return result;
        }
    }
    file.Commit();
    result.Written = true;
    return result;
}

CsvExportResult ExportStockCsvBatches(const std::function<bool(const RecordBatchVisitor&)>& source,
                                      char decimalSeparator, const std::string& path) {
    CsvExportResult result;
    const auto started = StartFile(path, result);
    if (!started) {
        return result;
    }
    AtomicFileWriter& file = *started;
    // A batch is kept until the last of its pieces is encoded; a failed write ends the read
    // and is thrown once the source has stopped.
    PiecesAhead ahead;
    std::exception_ptr failure;
    const bool complete = source([&](TOrmStockList& batch) {
        try {
            const auto rows = std::make_shared<const TOrmStockList>(std::move(batch));
            for (std::size_t first = 0; first < rows->size(); first += kPieceRows) {
                if (ahead.Full()) {
                    file.Write(ahead.TakeOldest());
                }
                ahead.Add(std::async(std::launch::async, [rows, first, decimalSeparator] {
                    std::vector<const TOrmStock*> piece;
                    for (std::size_t row = first; row < std::min(rows->size(), first + kPieceRows);
                         ++row) {
                        piece.push_back(&(*rows)[row]);
                    }
                    return RowsText(piece, decimalSeparator);
                }));
            }
            return true;
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    });
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!complete) {
        result.Cancelled = true;
        return result;
    }
    while (!ahead.Empty()) {
        file.Write(ahead.TakeOldest());
    }
    file.Commit();
    result.Written = true;
    return result;
}
