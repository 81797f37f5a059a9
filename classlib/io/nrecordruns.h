#pragma once
// Runs of records that follow one another at an equal stride and share a
// tag (a satellite count, a kind): the index of a file's epochs, one entry
// per run, and a cursor that moves record by record across the runs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrova {

class NRecordRuns {
public:
    struct Run {
        int count = 0;
        int64_t position = 0;  // of the first record
        int64_t stride = 0;    // from one record to the next
        int tag = 0;
    };

    // Joins the last run when the record follows it with the same stride
    // and tag; true when it started a new run.
    bool Add(int64_t position, int64_t stride, int tag);
    // 1 first, 2 next, 3 last, 4 previous record; false when there is none
    // (the cursor stays).
    bool Seek(int mode);
    // The current record's position; 0 before any.
    int64_t Position() const;
    // The current run, null before any; its index in Runs().
    const Run* Current() const { return run_ < 0 ? nullptr : &runs_[static_cast<size_t>(run_)]; }
    int CurrentRun() const { return run_; }
    const std::vector<Run>& Runs() const { return runs_; }

private:
    std::vector<Run> runs_;
    int run_ = -1;
    int index_ = 0;
};

}  // namespace kestrova
