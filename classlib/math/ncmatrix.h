#pragma once
// A dense matrix of doubles held as one column-oriented NCVector per row, with
// the 3 by 3 determinant and cofactor quotient and the inverse of a symmetric
// positive-definite matrix by Cholesky factorisation. Failures throw NXMath
// and leave the operands unchanged.

#include <cstdint>
#include <vector>

#include "classlib/math/ncvector.h"

class NCMatrix {
public:
    // Pivots and determinants below this (absolute, not scaled) are singular.
    static constexpr double kSingularLimit = 1e-12;

    NCMatrix() = default;
    NCMatrix(int rows, int columns);

    NCVector& operator[](int row);
    const NCVector& operator[](int row) const;
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    void Zero();
    void Abs();
    NCMatrix& operator*=(double value);
    NCMatrix Transposed() const;

    double Determinant3() const;
    // Cofactor of each element over the determinant (the inverse when symmetric).
    NCMatrix CofactorQuotient3() const;
    // Inverse of a symmetric positive-definite matrix; only the lower triangle
    // is read.
    NCMatrix InverseCholesky() const;

private:
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    std::vector<NCVector> rowVectors_;
};

NCMatrix operator*(const NCMatrix& a, const NCMatrix& b);
// A column vector of a.Rows() elements; the vector's orientation is not examined.
NCVector operator*(const NCMatrix& a, const NCVector& v);
NCMatrix operator+(const NCMatrix& a, const NCMatrix& b);
NCMatrix operator-(const NCMatrix& a, const NCMatrix& b);
NCMatrix operator*(double s, const NCMatrix& m);
NCMatrix operator*(const NCMatrix& m, double s);
