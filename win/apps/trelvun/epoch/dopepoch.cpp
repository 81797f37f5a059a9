#include "win/apps/trelvun/epoch/dopepoch.h"

#include "indep/except/vxbase.h"

void VDOPEpoch::GetSeries(TDPointArray* starts, TDPointArray* ends, int type) {
    VEpochIterator* it = iterator_.Get();
    if (it == nullptr) return;
    if (starts == nullptr || ends == nullptr) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    it->Restart();
    bool first = true;
    while (it->HasMore()) {
        const bool last = it->IsLast();
        const VEpoch* epoch = (*it)++;
        const VDOPValues& dop = unobstructed_ ? epoch->GetUnobstructedDOP() : epoch->GetDOP();
        const TDPoint point{dSecondsOf(epoch->GetTime()), dop.GetByType(type)};
        if (first) starts->push_back(point);
        if (!first || last) ends->push_back(point);
        if (!first && !last) starts->push_back(point);
        first = false;
    }
}
