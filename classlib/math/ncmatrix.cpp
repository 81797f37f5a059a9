/*
 * Implements the dense matrix on top of NCVector, which holds each row and checks the column
 * index, while this code checks the row index and the shapes. Operations test their operands
 * before they build a result, and results go into new matrices, so an operand may appear twice in
 * one expression. The two inverses differ in reach: the cofactor form handles 3 by 3 only, and the
 * Cholesky form takes any size but relies on symmetry, which it does not test.
 */
#include "classlib/math/ncmatrix.h"

#include <cmath>

NCMatrix::NCMatrix(int rows, int columns)
{
    if (rows < 0 || columns < 0)
        NC_THROW(NXMath, NXMath::kIndex);
    rows_ = rows;
    columns_ = columns;
    // Every row starts as a zero vector of the full width, and the loops over columns rely on that
    // width.
    rowVectors_.assign(static_cast<size_t>(rows), NCVector(columns));
}

// The column is checked by the vector that is returned, so m[i][j] tests both indices. Code that
// assigns a whole row through this reference must keep its size at Columns().
NCVector& NCMatrix::operator[](int row)
{
    if (row < 0 || row >= rows_)
        NC_THROW(NXMath, NXMath::kIndex);
    return rowVectors_[static_cast<size_t>(row)];
}

const NCVector& NCMatrix::operator[](int row) const
{
    if (row < 0 || row >= rows_)
        NC_THROW(NXMath, NXMath::kIndex);
    return rowVectors_[static_cast<size_t>(row)];
}

void NCMatrix::Zero()
{
    for (NCVector& r : rowVectors_)
        r.Zero();
}

void NCMatrix::Abs()
{
    for (NCVector& r : rowVectors_)
        r.Abs();
}

NCMatrix& NCMatrix::operator*=(double value)
{
    for (NCVector& r : rowVectors_)
        r *= value;
    return *this;
}

NCMatrix NCMatrix::Transposed() const
{
    NCMatrix t(columns_, rows_);
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j)
            t[j][i] = (*this)[i][j];
    return t;
}

double NCMatrix::Determinant3() const
{
    if (rows_ != 3 || columns_ != 3)
        NC_THROW(NXMath, NXMath::kShape);
    const NCMatrix& a = *this;
    // Expansion along the first row. For rows (2,0,1), (1,3,2), (1,1,2) it gives 2 * 4 - 0 * 0 + 1
    // * (1 - 3) = 6.
    return a[0][0] * (a[1][1] * a[2][2] - a[2][1] * a[1][2]) -
           a[0][1] * (a[1][0] * a[2][2] - a[2][0] * a[1][2]) +
           a[0][2] * (a[1][0] * a[2][1] - a[2][0] * a[1][1]);
}

NCMatrix NCMatrix::CofactorQuotient3() const
{
    // Also does the shape check, before the loops below use fixed indices up to 2.
    const double det = Determinant3();
    if (std::fabs(det) <= kSingularLimit)
        NC_THROW(NXMath, NXMath::kSingular);
    const NCMatrix& a = *this;
    NCMatrix q(3, 3);
    for (int i = 0; i < 3; ++i) {
        const int r0 = (i + 1) % 3, r1 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int c0 = (j + 1) % 3, c1 = (j + 2) % 3;
            // Cyclic minors carry the cofactor's sign themselves.
            q[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
        }
    }
    return q;
}

NCMatrix NCMatrix::InverseCholesky() const
{
    if (rows_ != columns_)
        NC_THROW(NXMath, NXMath::kShape);
    const int n = rows_;
    const NCMatrix& a = *this;
    for (int j = 0; j < n; ++j) {
        // Tested before the limit below, since a negative element is also under the limit and
        // would be reported as singular.
        if (a[j][j] < 0.0)
            NC_THROW(NXMath, NXMath::kNegativeDiagonal);
        if (a[j][j] < kSingularLimit)
            NC_THROW(NXMath, NXMath::kSingular);
    }

    // A = L Lt, column by column. Every pivot is tested, the last one too: an
    // untested tiny last pivot would divide the inverse by almost nothing.
    NCMatrix l(n, n);
    for (int j = 0; j < n; ++j) {
        // What remains of the diagonal after the finished columns. For rows (4,2), (2,3): l00 = 2,
        // l10 = 1, then d = 3 - 1 = 2.
        double d = a[j][j];
        for (int k = 0; k < j; ++k)
            d -= l[j][k] * l[j][k];
        // Must come before the square root, whose NaN would pass the pivot comparison.
        if (d < 0.0)
            NC_THROW(NXMath, NXMath::kNotPositive);
        l[j][j] = std::sqrt(d);
        // The limit applies to the root, so d itself may fall to about 1e-24.
        if (std::fabs(l[j][j]) < kSingularLimit)
            NC_THROW(NXMath, NXMath::kPivot);
        for (int k = j + 1; k < n; ++k) {
            double s = a[k][j];
            for (int m = 0; m < j; ++m)
                s -= l[k][m] * l[j][m];
            l[k][j] = s / l[j][j];
        }
    }

    // L^-1, lower triangular.
    NCMatrix li(n, n);
    for (int k = 0; k < n; ++k) {
        li[k][k] = 1.0 / l[k][k];
        for (int r = k + 1; r < n; ++r) {
            // Forward substitution down column k: row r of L times this column must be 0, and the
            // entries above r are already known. The sum starts with the m = k term.
            double s = l[r][k] * li[k][k];
            for (int m = k + 1; m < r; ++m)
                s += l[r][m] * li[m][k];
            li[r][k] = -s / l[r][r];
        }
    }

    // A^-1 = L^-T L^-1, lower triangle then mirrored.
    NCMatrix inv(n, n);
    for (int k = 0; k < n; ++k) {
        for (int r = k; r < n; ++r) {
            double s = 0.0;
            // Starts at r because L^-1 is zero above its diagonal. Storing one sum in both places
            // makes the inverse exactly symmetric.
            for (int m = r; m < n; ++m)
                s += li[m][r] * li[m][k];
            inv[r][k] = s;
            inv[k][r] = s;
        }
    }
    return inv;
}

NCMatrix operator*(const NCMatrix& a, const NCMatrix& b)
{
    if (a.Columns() != b.Rows())
        NC_THROW(NXMath, NXMath::kSizes);
    NCMatrix p(a.Rows(), b.Columns());
    for (int i = 0; i < a.Rows(); ++i)
        for (int j = 0; j < b.Columns(); ++j) {
            double s = 0.0;
            for (int k = 0; k < a.Columns(); ++k)
                s += a[i][k] * b[k][j];
            p[i][j] = s;
        }
    return p;
}

NCVector operator*(const NCMatrix& a, const NCVector& v)
{
    if (a.Columns() != v.Size())
        NC_THROW(NXMath, NXMath::kSizes);
    NCVector p(a.Rows());
    for (int i = 0; i < a.Rows(); ++i) {
        double s = 0.0;
        // Summed by hand because the rows are column-oriented, and the vector dot product would
        // refuse them as left operand.
        for (int j = 0; j < a.Columns(); ++j)
            s += a[i][j] * v[j];
        p[i] = s;
    }
    return p;
}

namespace {

// Shared by addition and subtraction, with sign as the factor on b. Both dimensions must match, as
// equal element counts alone would not do.
NCMatrix elementwise(const NCMatrix& a, const NCMatrix& b, double sign)
{
    if (a.Rows() != b.Rows() || a.Columns() != b.Columns())
        NC_THROW(NXMath, NXMath::kSizes);
    NCMatrix r(a.Rows(), a.Columns());
    for (int i = 0; i < a.Rows(); ++i)
        for (int j = 0; j < a.Columns(); ++j)
            r[i][j] = a[i][j] + sign * b[i][j];
    return r;
}

}  // namespace

NCMatrix operator+(const NCMatrix& a, const NCMatrix& b) { return elementwise(a, b, 1.0); }
NCMatrix operator-(const NCMatrix& a, const NCMatrix& b) { return elementwise(a, b, -1.0); }
NCMatrix operator*(double s, const NCMatrix& m) { return NCMatrix(m) *= s; }
NCMatrix operator*(const NCMatrix& m, double s) { return NCMatrix(m) *= s; }
