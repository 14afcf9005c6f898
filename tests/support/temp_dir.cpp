/*
 * Sets up folders and files for tests and undoes the folder changes when the objects go. The
 * destructors hand the filesystem calls an error code that is not looked at, so a removal or a
 * change back that fails goes unreported.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stock-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so `pattern` holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    FPath = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Restore write permission first, so that tests of read-only folders clean up too.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FPath, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    // The iterator visits what is in the folder but not the folder itself, which also has to be
    // writable before its entries can be removed.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FPath, ignored);
}

// The old directory is read before the change; if the change throws, the destructor does not run
// and nothing needs restoring.
WorkingDirectory::WorkingDirectory(const std::string& path)
    : FPrevious(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(FPrevious, ignored);
}

void WriteTextFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
