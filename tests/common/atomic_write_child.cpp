// A process that starts writing a file through AtomicFileWriter and waits, so a test can kill
// it in the middle: atomic_write_child replace|refuse PATH. It writes a piece, says "writing"
// on standard output and then waits for its standard input to close, which it never does
// before the test kills it.

#include "common/atomic_file.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::string mode = argv[1];
    AtomicFileWriter file(argv[2], mode == "refuse" ? ExistingFile::Refuse : ExistingFile::Replace);
    file.Write(std::string(1 << 20, 'x'));
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    char ignored = 0;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {
    }
    file.Commit();
    return 0;
}
