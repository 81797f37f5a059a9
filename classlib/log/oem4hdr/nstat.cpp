#include "classlib/log/oem4hdr/nstat.h"

void nStat::Reset()
{
    sum_ = 0.0;
    count_ = 0;
    sumOfSquares_ = 0.0;
}

int nStat::Add(double x)
{
    ++count_;
    sum_ += x;
    sumOfSquares_ += x * x;
    if (count_ == 1) {
        maximum_ = minimum_ = x;
        return kFirst;
    }
    if (x > maximum_) {
        maximum_ = x;
        return kNewMaximum;
    }
    if (x < minimum_) {
        minimum_ = x;
        return kNewMinimum;
    }
    return kOrdinary;
}
