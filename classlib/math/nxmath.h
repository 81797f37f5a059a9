#pragma once
// Exception of the class library's vectors and matrices.

#include "classlib/base/ncexception.h"

class NXMath : public NCException {
public:
    enum : int {
        kIndex = 1600,           // index outside the vector or matrix (or a negative size)
        kNotPositive = 1601,     // matrix not positive definite
        kPivot = 1602,           // pivot below 1e-12 in the factorisation
        kSizes = 1603,           // sizes or orientations do not agree
        kOrientation = 1604,     // dot product not of a row and a column vector
        kShape = 1605,           // matrix of the wrong shape
        kSingular = 1606,        // determinant or a diagonal element too small
        kNegativeDiagonal = 1607 // negative diagonal element
    };
    using NCException::NCException;
};
