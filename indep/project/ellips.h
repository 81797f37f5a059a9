#pragma once
// Ellipsoids: the size and shape of an earth model, and the manager that
// loads every ellipsoid of the ellipsoid file (an ellipsoid's code is its
// record position).

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

constexpr std::size_t kEllipsoidRecordSize = 120;

class VEllipsoidFileManager;

class VEllipsoid {
public:
    double a = 0;
    double b = 0;
    int16_t code = 0;
    char name[20] = {};
    char description[60] = {};

    bool IsSameShape(const VEllipsoid& other) const;
    // Reads one 120-byte record; false when the stream failed during it.
    bool Read(std::istream& in);
    void Write(std::ostream& out) const;
};

class VEllipsoidManager {
public:
    explicit VEllipsoidManager(const char* path);
    // Every ellipsoid of a file already opened (or held in memory).
    explicit VEllipsoidManager(VEllipsoidFileManager& file);

    int IndexOfCode(int16_t code) const;
    bool GetByCode(int16_t code, VEllipsoid* out) const;
    std::size_t Count() const { return items_.size(); }
    const VEllipsoid& At(std::size_t i) const { return *items_.at(i); }

private:
    std::vector<std::unique_ptr<VEllipsoid>> items_;
};
