#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// Who changed a record last and when, as the user reads it: "changed by clerk at 14:02" for a
// change of today in local time, "changed by clerk on 2026-12-24 at 14:02" for an older one.
// `now` tells what today is.
std::string ChangeStampText(std::string_view user, std::int64_t secondsSinceEpoch,
                            std::time_t now = std::time(nullptr));
