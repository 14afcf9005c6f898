// An export that cannot be written, into a folder the user may not write or onto a disk that
// fills up, ends with the reason and leaves no file behind, not even a part of one.

#include "common/layer_error.h"
#include "csv/csv_export.h"
#include "csv_test_data.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

std::vector<TOrmStock> ManyRecords() {
    std::vector<TOrmStock> records(2000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].ID = static_cast<std::int64_t>(i + 1);
        records[i].SetSerialNo("SN" + std::to_string(i));
        records[i].SetNotes(std::string(100, 'n'));
    }
    return records;
}

// Exports in the calling process; 0 when it failed with a message holding `reason`.
int ExportFailsWith(const std::string& path, const char* reason) {
    const std::vector<TOrmStock> records = ManyRecords();
    try {
        ExportStockCsv(PointersTo(records), '.', path);
        std::cerr << "child: the export was written\n";
        return 1;
    } catch (const LayerError& error) {
        if (std::string(error.what()).find(reason) == std::string::npos) {
            std::cerr << "child: " << error.what() << "\n";
            return 2;
        }
        return 0;
    }
}

// A test folder holding one folder with `mode`, which the unprivileged child can reach.
class CsvExportFailure : public ::testing::Test {
protected:
    std::string ExportFolder(mode_t mode) {
        const std::string folder = Dir.File("out");
        std::filesystem::create_directory(folder);
        chmod(Dir.Path().c_str(), 0755);
        chmod(folder.c_str(), mode);
        return folder;
    }
    ~CsvExportFailure() override { chmod(Dir.Path().c_str(), 0700); }

    TempDir Dir;
};

TEST_F(CsvExportFailure, AFolderThatCannotBeWrittenGetsNoFile) {
    const std::string folder = ExportFolder(0555);
    EXPECT_EQ(
        RunUnprivileged([&] { return ExportFailsWith(folder + "/out.csv", "Permission denied"); }),
        0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(CsvExportFailure, AFullDiskLeavesNoPartialFile) {
    const std::string folder = ExportFolder(0777);
    // A file size limit makes write() fail with EFBIG once the file holds 64 KiB, as a full
    // disk does with ENOSPC; the signal that would end the process instead is ignored.
    EXPECT_EQ(RunUnprivileged([&] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{64 * 1024, 64 * 1024};
                  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                      return 3;
                  }
                  return ExportFailsWith(folder + "/out.csv", "File too large");
              }),
              0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

} // namespace
