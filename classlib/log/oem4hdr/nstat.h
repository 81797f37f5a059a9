#pragma once
// Running statistic of a double: sum, count, sum of squares and extremes.

class nStat {
public:
    enum AddResult { kOrdinary = 0, kFirst = 1, kNewMaximum = 2, kNewMinimum = 3 };

    nStat() { Reset(); }

    // Zeroes the sums; maximum and minimum wait for the next sample.
    void Reset();
    int Add(double x);

    double Sum() const { return sum_; }
    int Count() const { return count_; }
    double SumOfSquares() const { return sumOfSquares_; }
    double Maximum() const { return maximum_; }
    double Minimum() const { return minimum_; }

private:
    double sum_ = 0.0;
    int count_ = 0;
    double sumOfSquares_ = 0.0;
    double maximum_ = 0.0;
    double minimum_ = 0.0;
};
