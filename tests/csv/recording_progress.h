#pragma once

#include "common/progress_sink.h"

#include <utility>
#include <vector>

// Keeps every report and asks to cancel at the report number `cancelAt` (counting from 1).
class RecordingProgress : public ProgressSink {
public:
    explicit RecordingProgress(std::size_t cancelAt = 0) : FCancelAt(cancelAt) {}

    bool Advance(std::int64_t done, std::int64_t total) override {
        Reports.emplace_back(done, total);
        return Reports.size() != FCancelAt;
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> Reports;

private:
    std::size_t FCancelAt;
};
