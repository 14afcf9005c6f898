/*
 * Gives the test process a network namespace of its own and cuts a TCP port off in it by running
 * nft. EnterPrivateNetwork has to come first: nft is spawned as a child and so works on the
 * namespace this process is in at that moment. PortDrop keeps its rules in one table, so deleting
 * the table takes them all away.
 */
#include "support/private_network.h"

#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kTable = "stock_test_drop";

// Runs nft with the words; throws when it cannot be run or fails.
void Nft(std::vector<std::string> words) {
    // The program's name goes in as argv[0], so the caller's words start at words[1]; the message
    // below needs at least two of them.
    words.insert(words.begin(), "nft");
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "nft", nullptr, nullptr, argv.data(), environ) != 0 ||
        waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("nft failed (Debian package nftables): " + words[1] + " " +
                                 words[2]);
    }
}

} // namespace

void EnterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
        throw std::runtime_error(std::string("cannot make a network namespace (needs root): ") +
                                 std::strerror(errno));
    }
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first, so that IFF_UP is added to them instead of replacing them.
    const bool up = socket >= 0 && ioctl(socket, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(socket, SIOCSIFFLAGS, &request) == 0);
    if (socket >= 0) {
        close(socket);
    }
    if (!up) {
        throw std::runtime_error("cannot bring the private network's loopback up");
    }
}

PortDrop::PortDrop(int port) : FStart(std::chrono::steady_clock::now()) {
    const std::string number = std::to_string(port);
    Nft({"add", "table", "inet", kTable});
    Nft({"add", "chain", "inet", kTable, "input",
         "{ type filter hook input priority 0; policy accept; }"});
    // Over loopback both directions arrive at the input hook, so one rule takes what is sent to
    // the port and the other what comes back from it.
    Nft({"add", "rule", "inet", kTable, "input", "tcp", "dport", number, "drop"});
    Nft({"add", "rule", "inet", kTable, "input", "tcp", "sport", number, "drop"});
}

PortDrop::~PortDrop() {
    try {
        Nft({"delete", "table", "inet", kTable});
    } catch (const std::exception&) {
        // The namespace goes with the test process, and its rules with it.
    }
}

std::chrono::steady_clock::duration PortDrop::Lasted() const {
    return std::chrono::steady_clock::now() - FStart;
}
