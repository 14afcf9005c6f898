#pragma once

#include <chrono>

// Moves this process (and every child it starts from now on) into a network namespace of its
// own with only its loopback, up; throws std::runtime_error when the system does not allow it
// (it needs root). Call it while the process has one thread.
void EnterPrivateNetwork();

// Drops every TCP packet to or from a port of the private network with nftables for as long as
// it lives, as a network that fails does: nothing is refused, nothing arrives. Throws
// std::runtime_error when nft fails.
class PortDrop {
public:
    explicit PortDrop(int port);
    // Takes the rule away again.
    ~PortDrop();
    PortDrop(const PortDrop&) = delete;
    PortDrop& operator=(const PortDrop&) = delete;

    // How long the drop has lasted.
    std::chrono::steady_clock::duration Lasted() const;

private:
    std::chrono::steady_clock::time_point FStart;
};
