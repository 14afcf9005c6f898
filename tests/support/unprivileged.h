#pragma once

#include <functional>

// Runs `body` in a child process without root's privileges (as the user "nobody" when the
// tests run as root, as the current user otherwise), so that file permissions bind. Returns
// the child's exit status: the value `body` returned, non-zero when it threw or a test
// expectation failed inside it, or -1 when the child did not exit normally.
int RunUnprivileged(const std::function<int()>& body);
