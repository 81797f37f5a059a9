#pragma once
// One row of the line-speed tables: whether a transfer through a line that
// keeps to its rate came whole, and its efficiency (the file's bytes a
// second over the line's, ten bits a byte).

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace serial::testing {

class LineSpeedRow {
public:
    LineSpeedRow() : start_(std::chrono::steady_clock::now()) {}
    void Print(const char* protocol, uint32_t baud, size_t bytes, bool whole) const {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::printf("%-26s %6u baud %7zu bytes %6.1f s efficiency %.2f %s\n", protocol, baud, bytes, seconds,
                    bytes / seconds / (baud / 10.0), whole ? "whole" : "FAILED");
        std::fflush(stdout);
    }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace serial::testing
