#pragma once
// Fit Data: where the plan view's globe turns and how far it zooms so that
// the selected points fill the window.

#include <vector>

struct VFitResult {
    bool fitWorld = false;  // the points lie round the globe: Fit World instead
    double centreLon = 0;   // radians
    double centreLat = 0;   // radians
    double zoom = 0;        // at most 60000
};

// points: (longitude, latitude) in radians; false when there is none.
bool bFitData(const std::vector<std::pair<double, double>>& points, int clientWidth, int clientHeight,
              VFitResult& result);
