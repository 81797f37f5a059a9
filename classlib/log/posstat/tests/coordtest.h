#pragma once
// Comparison of a coordinate's three values, which pass through earth-centred
// metres on their way in and out.

#include <gtest/gtest.h>

#include "classlib/math/ncvector.h"

namespace coordtest {

// Geographic positions: degrees to 1e-9, heights to 0.1 mm; anything else
// (metres, standard deviations) to tol.
inline ::testing::AssertionResult Near(const NCVector& v, double a, double b, double c,
                                       double tol = 1e-6)
{
    const double want[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
        if (!(std::abs(v[i] - want[i]) <= tol))
            return ::testing::AssertionFailure() << "element " << i << " is " << v[i] << ", not "
                                                 << want[i];
    return ::testing::AssertionSuccess();
}

}  // namespace coordtest
