#pragma once
// The local-grid model: control points with five coordinate slots, the
// similarity parameters of a local grid, and the transformation itself.

#include <array>
#include <cstdint>

#include "classlib/base/ncexception.h"
#include "classlib/math/ncmatrix.h"
#include "indep/project/coordinate.h"

// Slots of a control point.
enum : int { kLgSlotMapping = 0, kLgSlotDisplay = 1, kLgSlotGeographic = 2, kLgSlotLocal = 3, kLgSlotResidual = 4 };
// Component masks and the stale bits of a status byte.
enum : unsigned { kLgX = 1, kLgY = 2, kLgZ = 4, kLgXY = 3, kLgXYZ = 7, kLgStale = 0x70 };

class VLocalGridCoord {
public:
    VLocalGridCoord();
    VLocalGridCoord(const char* name, const VCoordinate& geographic);

    VCoordinate GetLocal() const { return local_; }
    VCoordinate GetMapping() const { return mapping_; }
    VCoordinate GetSlot1() const { return display_; }
    VCoordinate GetGeographic() const { return geographic_; }
    VCoordinate GetResidual() const { return residual_; }
    VCoordinate GetSlot(int slot) const;

    void SetSlot0(const VCoordinate& c);
    void SetSlot1(const VCoordinate& c);
    void SetSlot2(const VCoordinate& c);
    void SetResidual(const VCoordinate& c);
    void SetComponent(int slot, double value, unsigned mask);

    bool TestStatus(int slot, unsigned mask) const;
    bool IsStatusClear(int slot, unsigned mask) const;
    void MarkStale(int slot, unsigned mask);
    uint8_t GetStatus(int slot) const;
    void SetStatus(int slot, uint8_t status);

    void SetName(const char* text);
    const char* GetName() const { return name_; }
    bool IsEnabled() const { return enabled_ != 0; }
    void Enable(int on) { enabled_ = on; }

private:
    VCoordinate& SlotRef(int slot);
    void StoreSlot(int slot, const VCoordinate& c);

    VCoordinate local_;
    VCoordinate mapping_;
    VCoordinate display_;
    VCoordinate geographic_;
    VCoordinate residual_;
    int32_t enabled_ = 1;
    uint8_t status_[5] = {};
    char name_[17] = {};
};

class VLocalGridParams {
public:
    bool GetShifts(double* x, double* y, double* height) const;
    void SetShifts(double x, double y, double height);
    bool GetRotation(double* radians) const;
    void SetRotation(double radians);
    bool GetRotationDegrees(double* degrees) const;
    void SetRotationDegrees(double degrees);
    bool GetScale(double* scale) const;
    void SetScale(double scale);
    bool operator==(const VLocalGridParams& other) const;

private:
    double cosRotation_ = 1.0;
    double shiftX_ = 0.0;
    double shiftY_ = 0.0;
    double heightShift_ = 0.0;
    double rotation_ = 0.0;
    double scale_ = 1.0;
    double inverseScale_ = 1.0;
    double sinRotation_ = 0.0;
};

// The sequence of points the fit, the point file and the coordinate table
// exchange; the points stay owned by the container.
class VLocalGridIterAbstract {
public:
    virtual ~VLocalGridIterAbstract() = default;
    virtual const VLocalGridCoord& operator++(int) = 0;
    virtual operator int() const = 0;
    virtual void Restart() = 0;
};

// The local grid's failure: a message text, code -1.
class VLocalGridErr : public NCException {
public:
    explicit VLocalGridErr(const char* text);
};

class VLocalGrid {
public:
    VLocalGrid() = default;
    VLocalGrid(double rotationDegrees, double scale, double shiftX, double shiftY, double heightShift);

    // Local (x, y, z) to mapping (X, Y, Z), and back.
    std::array<double, 3> Forward(const std::array<double, 3>& local) const;
    std::array<double, 3> Inverse(const std::array<double, 3>& mapping) const;
    // Rotation in degrees, scale, shift x, shift y.
    std::array<double, 4> GetParams() const;
    // Least-squares similarity from the first n rows (x, y) of the mapping
    // and local arrays. A singular geometry throws the matrix library's NXMath.
    void ComputeParams(int n, const NCMatrix& mapping, const NCMatrix& local);

private:
    double a_ = 1.0, b_ = 0.0, c_ = 0.0, d_ = 0.0, e_ = 0.0;
};

// Fits the parameters to the enabled points that have valid mapping and
// local x and y (at most 100). False leaves `params` untouched; a singular
// geometry is thrown as a VXBase with the failure's text.
bool ComputeLocalGridFromPoints(VLocalGridIterAbstract& points, VLocalGridParams* params, double unitFactor);
