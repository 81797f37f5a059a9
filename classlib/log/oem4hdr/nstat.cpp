/*
 * Accumulates samples one at a time into running sums, extremes and an optional histogram. Add
 * updates the totals first, then files the sample below, above or in a bin, and last compares it
 * with the extremes. Bins are in use while binCount_ is positive; a count or width that is not
 * positive turns them off.
 */
#include "classlib/log/oem4hdr/nstat.h"

#include <algorithm>
#include <cmath>
#include <new>

// upper_ uses the adjusted binCount_, which works because upper_ is declared after it.
nStat::nStat(double lower, double width, int binCount, bool inclusiveUpper)
    : lower_(lower), width_(width), binCount_(binCount > 0 && width > 0.0 ? binCount : 0),
      inclusiveUpper_(inclusiveUpper), upper_(lower + width * binCount_)
{
    bins_.assign(static_cast<size_t>(binCount_), 0);
    Reset();
}

nStat& nStat::operator=(const nStat& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void nStat::CopyFrom(const nStat& other)
{
    // Copied aside first, so that a failed allocation throws before any member has changed.
    std::vector<int> bins;
    try {
        bins = other.bins_;
    } catch (const std::bad_alloc&) {
        throw nStatExcept("Error allocating histogram memory");
    }
    sum_ = other.sum_;
    count_ = other.count_;
    sumOfSquares_ = other.sumOfSquares_;
    maximum_ = other.maximum_;
    minimum_ = other.minimum_;
    lower_ = other.lower_;
    width_ = other.width_;
    binCount_ = other.binCount_;
    inclusiveUpper_ = other.inclusiveUpper_;
    bins_ = std::move(bins);
    above_ = other.above_;
    below_ = other.below_;
    upper_ = other.upper_;
}

void nStat::Reset()
{
    sum_ = 0.0;
    count_ = 0;
    sumOfSquares_ = 0.0;
    std::fill(bins_.begin(), bins_.end(), 0);
    above_ = below_ = binCount_ > 0 ? 0 : -1;
}

int nStat::Add(double x)
{
    ++count_;
    sum_ += x;
    sumOfSquares_ += x * x;
    if (binCount_ > 0) {
        const bool below = inclusiveUpper_ ? x <= lower_ : x < lower_;
        const bool above = inclusiveUpper_ ? x > upper_ : x >= upper_;
        // NaN fails every comparison, so it is tested by name and counted as below; otherwise it
        // would reach the cast to int.
        if (below || std::isnan(x)) {
            ++below_;
        } else if (above) {
            ++above_;
        } else {
            // With lower 0 and width 5, a sample of 5 gives q = 1: bin 1, or bin 0 when the upper
            // edge is inclusive.
            double q = (x - lower_) / width_;
            // Open below: a sample on an edge belongs to the bin it closes.
            if (inclusiveUpper_ && q == std::floor(q))
                q -= 1.0;
            const int i = static_cast<int>(std::floor(q));
            // The clamp catches a quotient that rounding pushes past the last bin.
            ++bins_[static_cast<size_t>(std::clamp(i, 0, binCount_ - 1))];
        }
    }
    // Overwrites whatever extremes an earlier run left, since Reset keeps them.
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
