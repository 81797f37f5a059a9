#pragma once
// Points held in a vector and walked in order, for the local-grid tests.

#include <vector>

#include "indep/project/localgrd/lgrid.h"

class PointList : public VLocalGridIterAbstract {
public:
    std::vector<VLocalGridCoord> points;
    const VLocalGridCoord& operator++(int) override { return points[index_++]; }
    operator int() const override { return index_ < points.size() ? 1 : 0; }
    void Restart() override { index_ = 0; }

    // A point with valid mapping and local x and y.
    void Add(double X, double Y, double x, double y, bool enabled = true) {
        VLocalGridCoord p;
        p.SetSlot0(VCoordinate(X, Y, 0));
        p.SetComponent(kLgSlotLocal, x, kLgX);
        p.SetComponent(kLgSlotLocal, y, kLgY);
        p.Enable(enabled ? 1 : 0);
        points.push_back(p);
    }

private:
    std::size_t index_ = 0;
};
