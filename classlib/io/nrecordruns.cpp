/*
 * Packs record positions into runs and steps a cursor through them by run and index, so a position
 * is computed from its run instead of being stored. Add leaves the cursor alone, and Seek needs a
 * first or last move before next or previous can succeed.
 */
#include "classlib/io/nrecordruns.h"

namespace kestrova {

bool NRecordRuns::Add(int64_t position, int64_t stride, int tag)
{
    if (!runs_.empty()) {
        Run& r = runs_.back();
        // Only the exact next position joins: a run at 100 with stride 20 and count 3 takes 160,
        // while a gap opens a new run.
        if (r.tag == tag && r.stride == stride && r.position + r.count * r.stride == position) {
            ++r.count;
            return false;
        }
    }
    runs_.push_back({1, position, stride, tag});
    return true;
}

bool NRecordRuns::Seek(int mode)
{
    const int runs = static_cast<int>(runs_.size());
    switch (mode) {
    case 1:
        if (runs == 0)
            return false;
        run_ = 0;
        index_ = 0;
        return true;
    case 2:
        if (run_ < 0)
            return false;
        if (index_ + 1 < runs_[static_cast<size_t>(run_)].count) {
            ++index_;
            return true;
        }
        if (run_ + 1 >= runs)
            return false;
        ++run_;
        index_ = 0;
        return true;
    case 3:
        if (runs == 0)
            return false;
        run_ = runs - 1;
        index_ = runs_.back().count - 1;
        return true;
    case 4:
        if (run_ < 0)
            return false;
        if (index_ > 0) {
            --index_;
            return true;
        }
        if (run_ == 0)
            return false;
        --run_;
        // Stepping back over a run's start lands on the last record of the run before.
        index_ = runs_[static_cast<size_t>(run_)].count - 1;
        return true;
    default:
        return false;
    }
}

int64_t NRecordRuns::Position() const
{
    const Run* r = Current();
    return r ? r->position + index_ * r->stride : 0;
}

}  // namespace kestrova
