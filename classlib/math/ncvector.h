#pragma once
// A dense vector of doubles with an orientation (column or row) and checked
// element access. Failures throw NXMath and leave the operands unchanged.

#include <concepts>
#include <cstdint>
#include <vector>

#include "classlib/math/nxmath.h"

class NCVector {
public:
    enum Orientation : int32_t { kRow = 0, kColumn = 1 };

    NCVector() = default;
    explicit NCVector(int n);
    // A column vector of exactly the n values given.
    template <std::convertible_to<double>... D>
    NCVector(int n, double first, D... rest) : NCVector(n)
    {
        Set(n, first, rest...);
    }

    double& operator[](int i);
    const double& operator[](int i) const;
    int Size() const { return size_; }
    int Orientation() const { return orientation_; }

    // Stores `count` values from element 0; exactly `count` values must follow.
    template <std::convertible_to<double>... D>
    void Set(int count, double first, D... rest)
    {
        const double values[] = {first, static_cast<double>(rest)...};
        set(count, values, static_cast<int>(sizeof...(D)) + 1);
    }

    NCVector& operator+=(const NCVector& other);
    NCVector& operator-=(const NCVector& other);
    NCVector& operator+=(double value);
    NCVector& operator-=(double value);
    NCVector& operator*=(double value);

    void Zero();
    void Abs();
    double Norm() const;
    NCVector Transposed() const;

    friend bool operator==(const NCVector& a, const NCVector& b);

private:
    void set(int count, const double* values, int given);
    void checkSameShape(const NCVector& other) const;

    int32_t orientation_ = kColumn;
    int32_t size_ = 0;
    std::vector<double> elements_;
};

inline bool operator!=(const NCVector& a, const NCVector& b) { return !(a == b); }

// Dot product of a row vector and a column vector of the same size.
double operator*(const NCVector& row, const NCVector& column);
NCVector operator*(double s, const NCVector& v);
NCVector operator*(const NCVector& v, double s);
NCVector operator+(const NCVector& a, const NCVector& b);
NCVector operator-(const NCVector& a, const NCVector& b);
NCVector operator+(const NCVector& v, double s);
NCVector operator+(double s, const NCVector& v);
NCVector operator-(const NCVector& v, double s);
