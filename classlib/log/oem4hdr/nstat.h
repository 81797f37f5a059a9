#pragma once
// Running statistic of a double: sum, count, sum of squares and extremes,
// with an optional histogram of equal bins.

#include <cstdarg>
#include <vector>

#include "classlib/log/ndata.h"

N_DECLARE_EXCEPT(nStatExcept, nExcept);

class nStat {
public:
    enum AddResult { kOrdinary = 0, kFirst = 1, kNewMaximum = 2, kNewMinimum = 3 };

    nStat() { Reset(); }
    // `binCount` bins of `width` from `lower`; with `inclusiveUpper` a bin
    // holds its upper edge instead of its lower one.
    nStat(double lower, double width, int binCount, bool inclusiveUpper);
    nStat(const nStat& other) { CopyFrom(other); }
    nStat& operator=(const nStat& other);

    // Zeroes the sums and the histogram; maximum and minimum wait for the
    // next sample. Without bins the above and below counts read -1.
    void Reset();
    int Add(double x);

    double Sum() const { return sum_; }
    int Count() const { return count_; }
    double SumOfSquares() const { return sumOfSquares_; }
    double Maximum() const { return maximum_; }
    double Minimum() const { return minimum_; }
    int BinCount() const { return binCount_; }
    int Bin(int i) const { return bins_.at(static_cast<size_t>(i)); }
    int Above() const { return above_; }
    int Below() const { return below_; }

private:
    // Every member, with a histogram array of its own.
    void CopyFrom(const nStat& other);

    double sum_ = 0.0;
    int count_ = 0;
    double sumOfSquares_ = 0.0;
    double maximum_ = 0.0;
    double minimum_ = 0.0;
    double lower_ = 0.0;
    double width_ = 0.0;
    int binCount_ = 0;
    bool inclusiveUpper_ = false;
    std::vector<int> bins_;
    int above_ = -1;
    int below_ = -1;
    double upper_ = 0.0;
};
