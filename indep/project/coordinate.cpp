/*
 * Compares points per component; a NaN makes a point unequal to itself.
 */
#include "indep/project/coordinate.h"

#include <cmath>

bool VCoordinate::operator==(const VCoordinate& o) const {
    return std::fabs(x - o.x) <= 1e-14 && std::fabs(y - o.y) <= 1e-14 && std::fabs(z - o.z) <= 1e-14;
}
