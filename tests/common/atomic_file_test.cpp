#include "common/atomic_file.h"
#include "common/layer_error.h"

#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::vector<std::string> NamesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

} // namespace

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingBeside) {
    TempDir dir;
    const std::string path = dir.File("out.txt");
    WriteFileAtomically(path, "first");
    WriteFileAtomically(path, std::string("second\0bytes", 12));
    EXPECT_EQ(ReadWholeFile(path), std::string("second\0bytes", 12));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
}

TEST(AtomicFile, AFailedRenameThrowsAndLeavesNoTemporaryFile) {
    TempDir dir;
    // A folder in place of the target makes the final rename fail after all bytes were written.
    const std::string path = dir.File("taken");
    std::filesystem::create_directory(path);
    WriteTextFile(path + "/inside", "kept");
    EXPECT_THROW(WriteFileAtomically(path, "lost"), LayerError);
    EXPECT_EQ(ReadWholeFile(path + "/inside"), "kept");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"taken"});
}

TEST(AtomicFile, RefusingKeepsAFileThatIsAlreadyThere) {
    TempDir dir;
    const std::string path = dir.File("out.csv");
    WriteFileAtomically(path, "new", ExistingFile::Refuse);
    EXPECT_EQ(ReadWholeFile(path), "new");
    try {
        WriteFileAtomically(path, "lost", ExistingFile::Refuse);
        FAIL() << "an existing file was replaced";
    } catch (const LayerError& error) {
        EXPECT_NE(std::string(error.what()).find("already exists"), std::string::npos);
    }
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.csv"});
}

TEST(AtomicFile, PiecesAppearOnlyAtCommitAndAnAbandonedWriterLeavesNothing) {
    TempDir dir;
    const std::string path = dir.File("out.csv");
    {
        AtomicFileWriter file(path, ExistingFile::Refuse);
        file.Write("first;");
        file.Write("second\r\n");
        EXPECT_FALSE(std::filesystem::exists(path)) << "the target appears only complete";
        file.Commit();
    }
    EXPECT_EQ(ReadWholeFile(path), "first;second\r\n");
    {
        AtomicFileWriter file(dir.File("cancelled.csv"), ExistingFile::Refuse);
        file.Write("never committed");
    }
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.csv"});
}

TEST(AtomicFile, ANewFileGetsThePermissionsTheUmaskAllows) {
    TempDir dir;
    const mode_t previous = umask(027);
    WriteFileAtomically(dir.File("new.csv"), "x");
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(dir.File("new.csv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(AtomicFile, AMissingFolderOrFileIsALayerError) {
    TempDir dir;
    EXPECT_THROW(WriteFileAtomically(dir.File("no/such/out.txt"), "x"), LayerError);
    try {
        ReadWholeFile(dir.File("missing.csv"));
        FAIL() << "reading a missing file succeeded";
    } catch (const LayerError& error) {
        EXPECT_NE(std::string(error.what()).find("missing.csv"), std::string::npos);
    }
}
