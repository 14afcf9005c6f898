/*
 * Breaks both times down in local time and leaves the date out when they fall on one day.
 */
#include "store/change_stamp.h"

#include <array>

std::string ChangeStampText(std::string_view user, std::int64_t secondsSinceEpoch,
                            std::time_t now) {
    const auto changedAt = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm changed{};
    std::tm today{};
    localtime_r(&changedAt, &changed);
    localtime_r(&now, &today);
    // The day of the year alone would also match a change made a year earlier.
    const bool sameDay = changed.tm_year == today.tm_year && changed.tm_yday == today.tm_yday;
    std::array<char, 32> when{};
    std::strftime(when.data(), when.size(), sameDay ? "at %H:%M" : "on %Y-%m-%d at %H:%M",
                  &changed);
    return "changed by " + std::string(user) + " " + when.data();
}
