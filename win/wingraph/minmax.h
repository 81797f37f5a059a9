#pragma once
// A value range built from two values in either order.

#include <algorithm>

struct VMinMax {
    double min = 0;
    double max = 0;
    VMinMax() = default;
    VMinMax(double a, double b) : min(std::min(a, b)), max(std::max(a, b)) {}
    friend bool operator==(const VMinMax&, const VMinMax&) = default;
};
