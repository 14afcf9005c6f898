/*
 * Works out the timeouts from a single wait and writes them as name and value texts for a libpq
 * connection and for a server session. The constructor does the arithmetic once and both settings
 * functions only format its results, so client and server share one bound.
 */
#include "store/server/server_timeouts.h"

#include <algorithm>

namespace {

// PostgreSQL reads a lock_timeout of 0 as no limit, so a zero or negative wait is raised to this.
constexpr std::chrono::milliseconds kShortestLockWait{1};
constexpr std::chrono::seconds kProbeInterval{1};

std::string Milliseconds(std::chrono::milliseconds time) {
    return std::to_string(time.count());
}

// Rounds up, since connect_timeout takes whole seconds and rounding down would cut the bound
// short: 1500 ms gives 2.
std::string WholeSecondsAbove(std::chrono::milliseconds time) {
    return std::to_string((time.count() + 999) / 1000);
}

} // namespace

// A wait of 5000 ms gives a bound of 6000 ms and (6000 - 1000) / 1000 = 5 probes; a wait of 0
// gives a lock wait of 1 ms, a bound of 1000 ms and one probe, raised from 0.
ServerTimeouts::ServerTimeouts(std::chrono::milliseconds wait)
    : FLock(std::max(wait, kShortestLockWait)),
      FBound(std::max(wait, std::chrono::milliseconds{0}) + kServerAnswerTime),
      // The first probe goes after one interval without traffic; the connection is given up
      // after the last one, so the probes fill the bound.
      FProbes(
          static_cast<int>(std::max<std::int64_t>(1, (FBound - kProbeInterval) / kProbeInterval))) {
}

std::vector<std::pair<std::string, std::string>> ServerTimeouts::ConnectionSettings() const {
    const std::string interval = std::to_string(kProbeInterval.count());
    return {
        {"connect_timeout", WholeSecondsAbove(FBound)},
        {"keepalives", "1"},
        {"keepalives_idle", interval},
        {"keepalives_interval", interval},
        {"keepalives_count", std::to_string(FProbes)},
        {"tcp_user_timeout", Milliseconds(FBound)},
    };
}

std::vector<std::pair<std::string, std::string>> ServerTimeouts::SessionSettings() const {
    const std::string interval = std::to_string(kProbeInterval.count());
    return {
        {"lock_timeout", Milliseconds(FLock) + "ms"},
        {"statement_timeout", Milliseconds(FBound) + "ms"},
        {"tcp_keepalives_idle", interval},
        {"tcp_keepalives_interval", interval},
        {"tcp_keepalives_count", std::to_string(FProbes)},
        {"tcp_user_timeout", Milliseconds(FBound) + "ms"},
    };
}
