#pragma once
// The plot data that the epoch series are collected into: points of two
// doubles, filled in pairs of arrays (segment i runs from starts[i] to
// ends[i]), and the rows of the visible-satellites plot's discrete ruler.

#include <vector>

struct TDPoint {
    double x = 0;
    double y = 0;
    bool operator==(const TDPoint&) const = default;
};

using TDPointArray = std::vector<TDPoint>;

class VRulerDiscreteData {
public:
    VRulerDiscreteData(double position, double value) : position_(position), value_(value) {}
    double GetPosition() const { return position_; }
    double GetValue() const { return value_; }
    void SetFlag(int flag) { flag_ = flag; }
    int GetFlag() const { return flag_; }

private:
    double position_;
    double value_;  // the visible-satellites plot keeps the PRN here
    int flag_ = 0;
};
