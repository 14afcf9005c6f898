#include "common/atomic_file.h"
#include "common/layer_error.h"

#include "support/fat_mount.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> NamesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Starts atomic_write_child on `path`, waits until it has written a piece and kills it there.
// True when the signal ended it.
bool KillWhileWriting(const char* mode, const std::string& path) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        execl(ATOMIC_WRITE_CHILD_PATH, ATOMIC_WRITE_CHILD_PATH, mode, path.c_str(), nullptr);
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // The child says so once a piece is written; a child that failed closes the pipe instead.
    std::string said;
    char c = 0;
    while (said.size() < 8 && read(fromChild[0], &c, 1) == 1) {
        said += c;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(toChild[1]);
    close(fromChild[0]);
    EXPECT_EQ(said, "writing\n") << "the child did not start writing";
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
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

// The data waits in a file without a name until it is complete, so a writer killed in the
// middle (an export, a PDF export, the column order's save) leaves nothing behind, and a file
// it was to replace keeps what it held.
TEST(AtomicFile, AWriterKilledWhileWritingLeavesNothingBehind) {
    TempDir dir;
    WriteTextFile(dir.File("config.ini"), "kept");
    EXPECT_TRUE(KillWhileWriting("replace", dir.File("config.ini")));
    EXPECT_TRUE(KillWhileWriting("refuse", dir.File("export.csv")));
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"config.ini"});
    EXPECT_EQ(ReadWholeFile(dir.File("config.ini")), "kept");
}

TEST(AtomicFile, ANameOfTheLongestLengthIsWritten) {
    TempDir dir;
    for (const std::size_t length : {249, 250, 255}) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        WriteFileAtomically(dir.File(name), "first");
        WriteFileAtomically(dir.File(name), "second");
        EXPECT_EQ(ReadWholeFile(dir.File(name)), "second");
        const std::string refused(length, 'r');
        WriteFileAtomically(dir.File(refused), "new", ExistingFile::Refuse);
        EXPECT_EQ(ReadWholeFile(dir.File(refused)), "new");
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{name, refused}));
        std::filesystem::remove(dir.File(name));
        std::filesystem::remove(dir.File(refused));
    }
}

// A replaced file that is a symbolic link is written through to the file it names, in that
// file's folder, and stays a link; so does a link to a file not there yet.
TEST(AtomicFile, ReplacingWritesThroughASymbolicLink) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("kept"));
    WriteTextFile(dir.File("kept/real.ini"), "old");
    std::filesystem::create_symlink("kept/real.ini", dir.File("config.ini"));
    std::filesystem::create_symlink(dir.File("config.ini"), dir.File("chain.ini"));
    std::filesystem::create_symlink("kept/later.ini", dir.File("dangling.ini"));

    WriteFileAtomically(dir.File("config.ini"), "new");
    EXPECT_EQ(ReadWholeFile(dir.File("kept/real.ini")), "new");
    WriteFileAtomically(dir.File("chain.ini"), "newer");
    EXPECT_EQ(ReadWholeFile(dir.File("kept/real.ini")), "newer");
    WriteFileAtomically(dir.File("dangling.ini"), "made");
    EXPECT_EQ(ReadWholeFile(dir.File("kept/later.ini")), "made");

    for (const char* link : {"config.ini", "chain.ini", "dangling.ini"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File(link))) << link;
    }
    EXPECT_EQ(NamesIn(dir.Path()),
              (std::vector<std::string>{"chain.ini", "config.ini", "dangling.ini", "kept"}));
    EXPECT_EQ(NamesIn(dir.File("kept")), (std::vector<std::string>{"later.ini", "real.ini"}));
}

// A file the user may not write is not replaced by renaming over it, though the folder would
// allow that; run without root's privileges, which would allow writing it.
TEST(AtomicFile, AFileThatMayNotBeWrittenIsNotReplaced) {
    TempDir dir;
    const std::string path = dir.File("config.ini");
    WriteTextFile(path, "read-only");
    chmod(path.c_str(), 0444);
    chmod(dir.Path().c_str(), 0777);
    EXPECT_EQ(RunUnprivileged([&path] {
                  try {
                      WriteFileAtomically(path, "lost");
                  } catch (const LayerError& error) {
                      return std::string(error.what()) ==
                                     "Cannot write \"" + path + "\": Permission denied"
                                 ? 0
                                 : 2;
                  }
                  return 1;
              }),
              0);
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadWholeFile(path), "read-only");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"config.ini"});
}

// Linking a file without a name by its descriptor needs a privilege; without it the file is
// linked through its /proc entry.
TEST(AtomicFile, WritesWithoutRootsPrivileges) {
    TempDir dir;
    chmod(dir.Path().c_str(), 0777);
    const std::string replaced = dir.File("replaced.ini");
    const std::string refused = dir.File("refused.csv");
    EXPECT_EQ(RunUnprivileged([&] {
                  WriteFileAtomically(replaced, "one");
                  WriteFileAtomically(replaced, "two");
                  WriteFileAtomically(refused, "new", ExistingFile::Refuse);
                  return 0;
              }),
              0);
    chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(ReadWholeFile(replaced), "two");
    EXPECT_EQ(ReadWholeFile(refused), "new");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"refused.csv", "replaced.ini"}));
}

// A link is followed only where the kernel's rule for protected links would follow it: the
// link belongs to the writer, or to the owner of a folder that is not world-writable with the
// sticky bit. Otherwise the file it names, another user's, keeps its bytes and the link stays.
TEST(AtomicFile, APlantedLinkIsNotWrittenThrough) {
    // Links of other users are made as root, as the suite runs (test.sh).
    ASSERT_EQ(geteuid(), 0u) << "links of other users need root to be made";
    constexpr uid_t kWriter = 65534;
    constexpr uid_t kOther = 4242;
    struct LinkCase {
        const char* Name;
        uid_t LinkOwner;
        uid_t FolderOwner;
        mode_t FolderMode;
        bool Followed;
    };
    const LinkCase cases[] = {
        {"the writer's own link in a shared sticky folder", kWriter, 0, 01777, true},
        {"another user's link in a folder of a third", kOther, 0, 0777, false},
        {"the folder owner's link", kOther, kOther, 0775, true},
        {"the folder owner's link in a world-writable sticky folder", kOther, kOther, 01777, false},
    };
    TempDir dir;
    chmod(dir.Path().c_str(), 0755);
    const std::string victim = dir.File("victim");
    std::filesystem::create_directory(victim);
    chown(victim.c_str(), kWriter, kWriter);
    const std::string target = victim + "/.bashrc";
    for (const LinkCase& link : cases) {
        SCOPED_TRACE(link.Name);
        WriteTextFile(target, "mine");
        chown(target.c_str(), kWriter, kWriter);
        const std::string folder = dir.File("shared");
        std::filesystem::create_directory(folder);
        const std::string config = folder + "/config.ini";
        std::filesystem::create_symlink(target, config);
        ASSERT_EQ(lchown(config.c_str(), link.LinkOwner, link.LinkOwner), 0);
        chown(folder.c_str(), link.FolderOwner, link.FolderOwner);
        chmod(folder.c_str(), link.FolderMode);
        EXPECT_EQ(RunUnprivileged([&] {
                      try {
                          WriteFileAtomically(config, "written");
                      } catch (const LayerError& error) {
                          return std::string(error.what()) ==
                                         "\"" + config +
                                             "\" is a link not owned by you and was not written"
                                     ? 1
                                     : 2;
                      }
                      return 0;
                  }),
                  link.Followed ? 0 : 1);
        EXPECT_EQ(ReadWholeFile(target), link.Followed ? "written" : "mine");
        EXPECT_TRUE(std::filesystem::is_symlink(config));
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"config.ini"});
        std::filesystem::remove_all(folder);
    }
}

// What is not a regular file is never replaced, reached through a link or not: renaming over
// a device or a pipe would put a file in its place.
TEST(AtomicFile, WhatIsNotARegularFileIsNotReplaced) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", dir.File("device.ini"));
    std::filesystem::create_symlink("pipe", dir.File("pipe.ini"));
    for (const char* name : {"device.ini", "pipe.ini", "pipe"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(name);
        try {
            WriteFileAtomically(path, "lost");
            ADD_FAILURE() << "written";
        } catch (const LayerError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot write \"" + path + "\": not a regular file");
        }
    }
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe")));
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"device.ini", "pipe", "pipe.ini"}));
}

// A file without any write bit is read-only also for root, whose access check passes for any
// file; one write bit lets the user the bit allows replace it.
TEST(AtomicFile, AFileWithoutAWriteBitIsReadOnlyForEveryone) {
    struct ModeCase {
        mode_t Mode;
        bool Replaced;
    };
    const ModeCase cases[] = {{0444, false}, {0000, false}, {0644, true}};
    TempDir dir;
    const std::string path = dir.File("config.ini");
    for (const ModeCase& mode : cases) {
        SCOPED_TRACE(mode.Mode);
        WriteTextFile(path, "old");
        chmod(path.c_str(), mode.Mode);
        try {
            WriteFileAtomically(path, "new");
            EXPECT_TRUE(mode.Replaced);
        } catch (const LayerError& error) {
            EXPECT_FALSE(mode.Replaced);
            EXPECT_EQ(std::string(error.what()),
                      "Cannot write \"" + path + "\": Permission denied");
        }
        EXPECT_EQ(ReadWholeFile(path), mode.Replaced ? "new" : "old");
        std::filesystem::remove(path);
    }
}

// A FAT file system keeps no permissions: setting the new file's mode fails there, and the file
// is written all the same, replaced or new, with no file left beside it.
TEST(AtomicFile, WritesOnAFileSystemWithoutPermissions) {
    ASSERT_TRUE(FatMount::Available()) << "this machine mounts no FUSE file system";
    TempDir dir;
    const FatMount stick(dir.Path());
    WriteFileAtomically(stick.File("config.ini"), "one");
    WriteFileAtomically(stick.File("config.ini"), "two");
    WriteFileAtomically(stick.File("export.csv"), "rows", ExistingFile::Refuse);
    try {
        WriteFileAtomically(stick.File("export.csv"), "other", ExistingFile::Refuse);
        ADD_FAILURE() << "an existing file was replaced";
    } catch (const LayerError& error) {
        EXPECT_EQ(std::string(error.what()), "\"" + stick.File("export.csv") + "\" already exists");
    }
    EXPECT_EQ(ReadWholeFile(stick.File("config.ini")), "two");
    EXPECT_EQ(ReadWholeFile(stick.File("export.csv")), "rows");
    EXPECT_EQ(NamesIn(stick.Path()), (std::vector<std::string>{"config.ini", "export.csv"}));
}
