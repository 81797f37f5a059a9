/*
 * Checks the matrix class by properties and by hand-computed values. Inverses are multiplied back
 * by their matrix and measured against the identity, with tolerances suited to how well
 * conditioned each input is. Failures are compared by NXMath code, which tells apart the stages at
 * which a factorisation can stop. The helpers build matrices from nested lists, so the cases read
 * as tables.
 */
#include "classlib/math/ncmatrix.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<std::vector<double>>;

// The first row sets the column count. A longer later row would throw on access, and a shorter one
// leaves zeros at its end.
NCMatrix matrix(const Rows& rows)
{
    NCMatrix m(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            m[static_cast<int>(i)][static_cast<int>(j)] = rows[i][j];
    return m;
}

// The largest absolute deviation of an element, so one bad element cannot be averaged away.
double maxDistanceFromIdentity(const NCMatrix& m)
{
    double worst = 0.0;
    for (int i = 0; i < m.Rows(); ++i)
        for (int j = 0; j < m.Columns(); ++j)
            worst = std::max(worst, std::fabs(m[i][j] - (i == j ? 1.0 : 0.0)));
    return worst;
}

// Returns 0 when nothing is thrown, which cannot be confused with an NXMath code since those start
// at 1600.
template <typename Op>
int matrixCodeOf(Op op)
{
    try {
        op();
    } catch (const NXMath& e) {
        return e.Code();
    }
    return 0;
}

// B Bt + n I is symmetric positive definite for any B.
NCMatrix spdFrom(const Rows& b)
{
    const NCMatrix m = matrix(b);
    NCMatrix s = m * m.Transposed();
    // B Bt alone can have zero eigenvalues when B is singular. Adding n to the diagonal lifts each
    // eigenvalue to at least n, well clear of the pivot limit.
    for (int i = 0; i < s.Rows(); ++i)
        s[i][i] += s.Rows();
    return s;
}

// Element (i, j) is 1 / (i + j + 1), so size 2 gives (1, 1/2), (1/2, 1/3). These matrices are
// positive definite but badly conditioned, hence the loose 1e-8 for size 5.
Rows hilbert(int n)
{
    Rows h(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            h[static_cast<size_t>(i)][static_cast<size_t>(j)] = 1.0 / (i + j + 1);
    return h;
}

TEST(NCMatrix, InverseCholeskyTimesMatrixIsIdentity)
{
    struct Case {
        std::string name;
        NCMatrix a;
        double tolerance;
    } cases[] = {
        {"1x1", matrix({{4.0}}), 1e-15},
        {"diagonal", matrix({{2.0, 0.0}, {0.0, 8.0}}), 1e-15},
        {"2x2", matrix({{4.0, 2.0}, {2.0, 3.0}}), 1e-14},
        {"3x3", matrix({{25.0, 15.0, -5.0}, {15.0, 18.0, 0.0}, {-5.0, 0.0, 11.0}}), 1e-14},
        {"4x4 normal matrix", spdFrom({{1, 2, 3, 4}, {0, 1, -1, 2}, {5, 0, 1, 1}, {2, 2, 0, -3}}),
         1e-12},
        {"6x6 normal matrix",
         spdFrom({{1, 0, 2, 0, 1, 3}, {4, 1, 0, 2, 0, 1}, {0, 3, 1, 1, 2, 0},
                  {2, 0, 0, 5, 1, 1}, {1, 1, 1, 0, 3, 2}, {0, 2, 4, 1, 0, 1}}),
         1e-12},
        {"Hilbert 5", matrix(hilbert(5)), 1e-8},
    };
    for (const auto& c : cases) {
        const NCMatrix inv = c.a.InverseCholesky();
        // Multiplied from both sides, as rounding affects the two products differently.
        EXPECT_LT(maxDistanceFromIdentity(c.a * inv), c.tolerance) << c.name;
        EXPECT_LT(maxDistanceFromIdentity(inv * c.a), c.tolerance) << c.name;
        for (int i = 0; i < inv.Rows(); ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_EQ(inv[i][j], inv[j][i]) << c.name;
    }
    const NCMatrix d = matrix({{2.0, 0.0}, {0.0, 8.0}}).InverseCholesky();
    EXPECT_DOUBLE_EQ(d[0][0], 0.5);
    EXPECT_DOUBLE_EQ(d[1][1], 0.125);
    EXPECT_EQ(d[0][1], 0.0);
    // Exact, since the root of 4 is 2 without rounding. The roots of 2 and 8 above are rounded, so
    // those elements are compared with a tolerance.
    EXPECT_EQ(matrix({{4.0}}).InverseCholesky()[0][0], 0.25);
}

TEST(NCMatrix, InverseCholeskyAgreesWithCofactorsOnSymmetric3x3)
{
    // The factor's diagonal is 5, 3, 3, so the determinant is 45 squared, 2025. Symmetry makes the
    // cofactor quotient the true inverse here.
    const NCMatrix a = matrix({{25.0, 15.0, -5.0}, {15.0, 18.0, 0.0}, {-5.0, 0.0, 11.0}});
    const NCMatrix chol = a.InverseCholesky();
    const NCMatrix cof = a.CofactorQuotient3();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(chol[i][j], cof[i][j], 1e-15);
}

TEST(NCMatrix, InverseCholeskyFailureCodes)
{
    // The diagonal scan yields 1606 and 1607 before any factorisation. Later, (1,2), (2,1) leaves
    // 1 - 4 = -3 and gives 1601, while (1,1), (1,1) leaves exactly 0, which is not negative and so
    // fails as a pivot with 1602.
    struct Case {
        std::string name;
        NCMatrix a;
        int code;
    } cases[] = {
        {"not square", NCMatrix(2, 3), 1605},
        {"zero diagonal", matrix({{0.0}}), 1606},
        {"tiny diagonal", matrix({{1.0, 0.0}, {0.0, 1e-13}}), 1606},
        {"negative diagonal", matrix({{-1.0}}), 1607},
        {"indefinite", matrix({{1.0, 2.0}, {2.0, 1.0}}), 1601},
        {"singular with a row below", matrix({{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}), 1602},
        // The last pivot is tested too, instead of dividing by it.
        {"singular in the last column", matrix({{1.0, 1.0}, {1.0, 1.0}}), 1602},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matrixCodeOf([&] { c.a.InverseCholesky(); }), c.code) << c.name;
}

TEST(NCMatrix, ShapesAccessAndProducts)
{
    const NCMatrix a = matrix({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(a.Rows(), 2);
    EXPECT_EQ(a.Columns(), 3);
    EXPECT_EQ(matrixCodeOf([&] { (void)a[2]; }), 1600);
    EXPECT_EQ(matrixCodeOf([&] { (void)a[-1]; }), 1600);
    // The row is valid here; the vector rejects the column with the same code.
    EXPECT_EQ(matrixCodeOf([&] { (void)a[0][3]; }), 1600);

    const NCMatrix t = a.Transposed();
    EXPECT_EQ(t.Rows(), 3);
    EXPECT_EQ(t[2][1], 6.0);
    const NCMatrix p = a * t;
    // Products of rows with rows: 1 + 4 + 9 = 14, 4 + 10 + 18 = 32 and 16 + 25 + 36 = 77.
    EXPECT_EQ(p[0][0], 14.0);
    EXPECT_EQ(p[0][1], 32.0);
    EXPECT_EQ(p[1][1], 77.0);
    EXPECT_EQ(matrixCodeOf([&] { (void)(a * a); }), 1603);

    const NCVector v = a * NCVector(3, 1.0, 0.0, -1.0).Transposed();  // orientation ignored
    EXPECT_EQ(v, NCVector(2, -2.0, -2.0));
    EXPECT_EQ(matrixCodeOf([&] { (void)(a * NCVector(2)); }), 1603);

    // Adds up to 2a, so element (1, 2) is 12.
    const NCMatrix s = a + 2.0 * a - a * 1.0;
    EXPECT_EQ(s[1][2], 12.0);
    EXPECT_EQ(matrixCodeOf([&] { (void)(a + t); }), 1603);
    EXPECT_EQ(matrixCodeOf([&] { (void)(a - t); }), 1603);

    NCMatrix m = a;
    m *= -1.0;
    m.Abs();
    EXPECT_EQ(m[1][0], 4.0);
    m.Zero();
    EXPECT_EQ(m[1][0], 0.0);
    EXPECT_EQ(a[1][0], 4.0);  // copies own their rows
}

TEST(NCMatrix, Determinant3)
{
    EXPECT_EQ(matrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}).Determinant3(), 1.0);
    EXPECT_EQ(matrix({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}).Determinant3(), 6.0);
    EXPECT_EQ(matrixCodeOf([] { matrix({{1, 0}, {0, 1}}).Determinant3(); }), 1605);
    // The second row is twice the first, so the determinant is 4 - 4 + 0 = 0 and the division is
    // refused.
    EXPECT_EQ(matrixCodeOf([] { matrix({{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}).CofactorQuotient3(); }), 1606);
    // A non-symmetric matrix gives the transposed inverse.
    const NCMatrix a = matrix({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}});
    const NCMatrix q = a.CofactorQuotient3();
    EXPECT_LT(maxDistanceFromIdentity(a * q.Transposed()), 1e-15);
}

}  // namespace
