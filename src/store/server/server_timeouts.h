#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// Every wait of the server store, drawn from the one setting that says how long the program
// waits for another program's lock. A lock is waited for that long (at least a millisecond, so
// that no wait is endless); a statement, a connection and the answer of a server that may have
// gone are given that and kServerAnswerTime besides, so a lock's own message comes first.
class ServerTimeouts {
public:
    static constexpr std::chrono::milliseconds kServerAnswerTime{1000};

    explicit ServerTimeouts(std::chrono::milliseconds wait);

    // How long a lock held elsewhere is waited for.
    std::chrono::milliseconds LockWait() const { return FLock; }
    // The longest any one call waits for the server: the wait plus the answer time.
    std::chrono::milliseconds Bound() const { return FBound; }
    // libpq's connection settings: the connect timeout, and TCP keep-alives and the TCP user
    // timeout, so that a connection the network dropped is given up within the bound.
    std::vector<std::pair<std::string, std::string>> ConnectionSettings() const;
    // The session's settings on the server: lock and statement timeouts, and the server's own
    // keep-alives, so that it ends (and undoes) the session of a client the network lost.
    std::vector<std::pair<std::string, std::string>> SessionSettings() const;

private:
    std::chrono::milliseconds FLock;
    std::chrono::milliseconds FBound;
    // Unanswered keep-alive probes, one a second, after a second without traffic.
    int FProbes;
};
