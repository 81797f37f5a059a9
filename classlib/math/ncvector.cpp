/*
 * Implements the vector as a size, an orientation flag and a flat array of elements. The compound
 * operators do the arithmetic in place, and the binary ones apply them to a copy of an operand, so
 * the shape checks live in one place. Checks run before the first write, which is what keeps a
 * vector intact when NXMath is thrown.
 */
#include "classlib/math/ncvector.h"

#include <cmath>

// Gives n zeros in column orientation, the member default. A size of 0 is allowed.
NCVector::NCVector(int n)
{
    if (n < 0)
        NC_THROW(NXMath, NXMath::kIndex);
    size_ = n;
    elements_.assign(static_cast<size_t>(n), 0.0);
}

double& NCVector::operator[](int i)
{
    if (i < 0 || i >= size_)
        NC_THROW(NXMath, NXMath::kIndex);
    return elements_[static_cast<size_t>(i)];
}

const double& NCVector::operator[](int i) const
{
    if (i < 0 || i >= size_)
        NC_THROW(NXMath, NXMath::kIndex);
    return elements_[static_cast<size_t>(i)];
}

// Elements from count onward keep their values: setting 2 values 7, 8 in (1, -2, 2) leaves (7, 8,
// 2).
void NCVector::set(int count, const double* values, int given)
{
    // More elements than values given would read past the argument list.
    if (count < 0 || count > size_ || count > given)
        NC_THROW(NXMath, NXMath::kIndex);
    for (int i = 0; i < count; ++i)
        elements_[static_cast<size_t>(i)] = values[i];
}

// Orientation counts as shape, so a row and a column of equal size cannot be added.
void NCVector::checkSameShape(const NCVector& other) const
{
    if (size_ != other.size_ || orientation_ != other.orientation_)
        NC_THROW(NXMath, NXMath::kSizes);
}

NCVector& NCVector::operator+=(const NCVector& other)
{
    // Also guards the loop, which indexes the other vector by this one's size.
    checkSameShape(other);
    for (size_t i = 0; i < elements_.size(); ++i)
        elements_[i] += other.elements_[i];
    return *this;
}

NCVector& NCVector::operator-=(const NCVector& other)
{
    checkSameShape(other);
    for (size_t i = 0; i < elements_.size(); ++i)
        elements_[i] -= other.elements_[i];
    return *this;
}

NCVector& NCVector::operator+=(double value)
{
    for (double& e : elements_)
        e += value;
    return *this;
}

NCVector& NCVector::operator-=(double value)
{
    for (double& e : elements_)
        e -= value;
    return *this;
}

NCVector& NCVector::operator*=(double value)
{
    for (double& e : elements_)
        e *= value;
    return *this;
}

void NCVector::Zero()
{
    for (double& e : elements_)
        e = 0.0;
}

void NCVector::Abs()
{
    for (double& e : elements_)
        e = std::fabs(e);
}

// Square root of the sum of squares: (1, -2, 2) gives sqrt(9) = 3, and an empty vector gives 0.
// Squares of very large elements can overflow to infinity.
double NCVector::Norm() const
{
    double sum = 0.0;
    for (double e : elements_)
        sum += e * e;
    return std::sqrt(sum);
}

NCVector NCVector::Transposed() const
{
    NCVector t(*this);
    // Only the flag changes; a vector's elements lie in the same order either way.
    t.orientation_ = orientation_ == kColumn ? kRow : kColumn;
    return t;
}

bool operator==(const NCVector& a, const NCVector& b)
{
    // The address test makes a vector equal to itself even when it holds NaN, which the element
    // comparison would deny.
    return &a == &b || (a.orientation_ == b.orientation_ && a.size_ == b.size_ &&
                        a.elements_ == b.elements_);
}

double operator*(const NCVector& row, const NCVector& column)
{
    // Size is tested first, so operands wrong in both respects report kSizes.
    if (row.Size() != column.Size())
        NC_THROW(NXMath, NXMath::kSizes);
    if (row.Orientation() != NCVector::kRow || column.Orientation() != NCVector::kColumn)
        NC_THROW(NXMath, NXMath::kOrientation);
    double sum = 0.0;
    for (int i = 0; i < row.Size(); ++i)
        sum += row[i] * column[i];
    return sum;
}

NCVector operator*(double s, const NCVector& v) { return NCVector(v) *= s; }
NCVector operator*(const NCVector& v, double s) { return NCVector(v) *= s; }
// The copy comes from the left operand, and the result takes its orientation.
NCVector operator+(const NCVector& a, const NCVector& b) { return NCVector(a) += b; }
NCVector operator-(const NCVector& a, const NCVector& b) { return NCVector(a) -= b; }
NCVector operator+(const NCVector& v, double s) { return NCVector(v) += s; }
NCVector operator+(double s, const NCVector& v) { return NCVector(v) += s; }
NCVector operator-(const NCVector& v, double s) { return NCVector(v) -= s; }
