/*
 * Checks the vector's element access, arithmetic and dot product, comparing whole vectors with ==,
 * which also compares orientation. Failing calls go through codeOf, which checks where the
 * exception was raised as well as its code. Vectors are read again after refused operations to
 * confirm that nothing was partly written.
 */
#include "classlib/math/ncvector.h"

#include <gtest/gtest.h>

namespace {

template <typename Op>
int codeOf(Op op)
{
    try {
        op();
    } catch (const NXMath& e) {
        // Holds for Set as well: its template is in the header, but the check that throws is in
        // the source file.
        EXPECT_STREQ(e.Source(), "classlib/math/ncvector.cpp");
        EXPECT_GT(e.Line(), 0);
        return e.Code();
    }
    return 0;
}

TEST(NCVector, ConstructionAndCheckedAccess)
{
    NCVector v(3, 1.0, -2.0, 2.0);
    EXPECT_EQ(v.Size(), 3);
    EXPECT_EQ(v.Orientation(), NCVector::kColumn);
    EXPECT_EQ(v[1], -2.0);
    EXPECT_DOUBLE_EQ(v.Norm(), 3.0);
    EXPECT_EQ(NCVector().Size(), 0);
    EXPECT_EQ(codeOf([&] { (void)v[3]; }), 1600);
    EXPECT_EQ(codeOf([&] { (void)v[-1]; }), 1600);
    EXPECT_EQ(codeOf([&] { v.Set(4, 1.0, 2.0, 3.0, 4.0); }), 1600);
    EXPECT_EQ(codeOf([&] { v.Set(2, 9.0); }), 1600);  // fewer values than the count
    // The third element is not covered by the count and keeps 2.
    v.Set(2, 7.0, 8.0);
    EXPECT_EQ(v, NCVector(3, 7.0, 8.0, 2.0));
}

TEST(NCVector, ArithmeticKeepsOrientationAndChecksShapes)
{
    const NCVector a(2, 1.0, 2.0), b(2, 3.0, 5.0);
    EXPECT_EQ(a + b, NCVector(2, 4.0, 7.0));
    EXPECT_EQ(b - a, NCVector(2, 2.0, 3.0));
    EXPECT_EQ(2.0 * a, NCVector(2, 2.0, 4.0));
    EXPECT_EQ(a * 3.0, NCVector(2, 3.0, 6.0));
    EXPECT_EQ(a + 1.0, NCVector(2, 2.0, 3.0));
    EXPECT_EQ(1.0 + a, NCVector(2, 2.0, 3.0));
    EXPECT_EQ(a - 1.0, NCVector(2, 0.0, 1.0));

    const NCVector rowSum = a.Transposed() + b.Transposed();
    EXPECT_EQ(rowSum.Orientation(), NCVector::kRow);
    // The expected value needs transposing too, or == would fail on orientation alone.
    EXPECT_EQ(rowSum, NCVector(2, 4.0, 7.0).Transposed());

    NCVector c(a);
    // A wrong size and a wrong orientation share code 1603 in addition and subtraction; only the
    // dot product separates them.
    EXPECT_EQ(codeOf([&] { c += NCVector(3); }), 1603);
    EXPECT_EQ(codeOf([&] { c -= a.Transposed(); }), 1603);
    EXPECT_EQ(c, a);  // unchanged by the failures
    // All elements are positive, so negating and taking absolute values again must restore the
    // original.
    c.Abs();
    c *= -1.0;
    c.Abs();
    EXPECT_EQ(c, a);
    c.Zero();
    EXPECT_EQ(c, NCVector(2, 0.0, 0.0));
}

TEST(NCVector, DotProductNeedsARowThenAColumn)
{
    const NCVector a(3, 1.0, 2.0, 3.0), b(3, 4.0, 5.0, 6.0);
    // 1 * 4 + 2 * 5 + 3 * 6 = 32. Two columns or two rows are refused, even when their sizes
    // agree.
    EXPECT_EQ(a.Transposed() * b, 32.0);
    EXPECT_EQ(codeOf([&] { (void)(a * b); }), 1604);
    EXPECT_EQ(codeOf([&] { (void)(a.Transposed() * b.Transposed()); }), 1604);
    EXPECT_EQ(codeOf([&] { (void)(a.Transposed() * NCVector(2)); }), 1603);
}

}  // namespace
