#include "support/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotDropPrivileges = 125;
constexpr int kBodyThrew = 126;
constexpr int kBodyFailedATest = 124;

} // namespace

int RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(kCannotDropPrivileges);
        }
        // The child never returns into the test framework: an exception or a failed expectation
        // inside it becomes its exit status, which the parent's test checks.
        int status = kBodyThrew;
        try {
            status = body();
        } catch (...) {
        }
        if (status == 0 && ::testing::Test::HasFailure()) {
            status = kBodyFailedATest;
        }
        _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}
