/*
 * Turns an iterator's epochs into line segments for a plot, one pair of start and end points per
 * step. Each call rewinds the iterator and appends to the caller's arrays, which must enter
 * equally long.
 */
#include "win/apps/trelvun/epoch/dopepoch.h"

#include "indep/except/vxbase.h"

void VDOPEpoch::GetSeries(TDPointArray* starts, TDPointArray* ends, int type) {
    VEpochIterator* it = iterator_.Get();
    if (it == nullptr) return;
    if (starts == nullptr || ends == nullptr) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    it->Restart();
    // A run of epochs with a solution is one curve; an epoch without one ends it.
    size_t runStart = starts->size();
    bool inRun = false;
    auto closeRun = [&] {
        // Each point after the first goes into both arrays, so a run leaves one start too many: A,
        // B, C give starts A, B, C and ends B, C, and dropping C pairs them.
        if (inRun && starts->size() == ends->size() + 1) {
            if (starts->size() == runStart + 1) ends->push_back(starts->back());  // a lone epoch
            else starts->pop_back();
        }
        inRun = false;
    };
    while (it->HasMore()) {
        const VEpoch* epoch = (*it)++;
        const VDOPValues& dop = unobstructed_ ? epoch->GetUnobstructedDOP() : epoch->GetDOP();
        if (!dop.HasSolution()) {
            closeRun();
            continue;
        }
        const TDPoint point{dSecondsOf(epoch->GetTime()), dop.GetByType(type)};
        if (!inRun) {
            runStart = starts->size();
            inRun = true;
        } else {
            ends->push_back(point);
        }
        starts->push_back(point);
    }
    closeRun();
}
