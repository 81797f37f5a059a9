/*
 * Keeps control points whose coordinates live in five slots, and fits a plane similarity between
 * their local and mapping positions. Each slot has a status byte: the low three bits tell which of
 * x, y, z hold a value, and the same bits shifted left by four mark it stale. The setters maintain
 * these bits, and the fit admits points by them. ComputeLocalGridFromPoints collects such points
 * into matrices, VLocalGrid solves for its coefficients, and GetParams turns those into the
 * rotation, scale and shifts that VLocalGridParams stores.
 */
#include "indep/project/localgrd/lgrid.h"

#include <cmath>
#include <cstring>

#include "indep/except/vxbase.h"
#include "indep/project/projassert.h"

VLocalGridCoord::VLocalGridCoord() = default;

VLocalGridCoord::VLocalGridCoord(const char* name, const VCoordinate& geographic) : geographic_(geographic) {
    SetName(name);
    status_[kLgSlotGeographic] = kLgXYZ;
}

VCoordinate& VLocalGridCoord::SlotRef(int slot) {
    switch (slot) {
        case kLgSlotMapping: return mapping_;
        case kLgSlotDisplay: return display_;
        case kLgSlotGeographic: return geographic_;
        case kLgSlotLocal: return local_;
        case kLgSlotResidual: return residual_;
        default: projThrowAssert("lgrid", __LINE__);
    }
}

// The cast only reaches SlotRef; the coordinate is returned by value, so the const object stays
// unchanged.
VCoordinate VLocalGridCoord::GetSlot(int slot) const { return const_cast<VLocalGridCoord*>(this)->SlotRef(slot); }

// Stores a whole coordinate and leaves the other coordinate slots as they are, so a set of
// computed slots can be filled one after the other. SlotRef comes first because it rejects a bad
// index before status_ is written.
void VLocalGridCoord::StoreSlot(int slot, const VCoordinate& c) {
    SlotRef(slot) = c;
    status_[slot] = kLgXYZ;
    status_[kLgSlotResidual] |= kLgStale;
}

void VLocalGridCoord::SetSlot0(const VCoordinate& c) { StoreSlot(kLgSlotMapping, c); }
void VLocalGridCoord::SetSlot1(const VCoordinate& c) { StoreSlot(kLgSlotDisplay, c); }
void VLocalGridCoord::SetSlot2(const VCoordinate& c) { StoreSlot(kLgSlotGeographic, c); }

// Does not go through StoreSlot, which would mark the new residual stale at once.
void VLocalGridCoord::SetResidual(const VCoordinate& c) {
    residual_ = c;
    status_[kLgSlotResidual] = kLgXYZ;
}

// Stores one typed component. Typing into mapping, display or geographic makes the other two of
// these stale, unlike StoreSlot; typing a local value affects the residual alone.
void VLocalGridCoord::SetComponent(int slot, double value, unsigned mask) {
    // A combined mask such as kLgXY must not pass: the selection below would put its value into z.
    PROJ_ASSERT(mask == kLgX || mask == kLgY || mask == kLgZ, "lgrid");
    VCoordinate& c = SlotRef(slot);
    (mask == kLgX ? c.x : mask == kLgY ? c.y : c.z) = value;
    // Sets the valid bit and drops the stale bit of this component alone: status 0x77 with kLgX
    // becomes 0x67, so y and z remain stale.
    status_[slot] = static_cast<uint8_t>((status_[slot] & ~(mask << 4)) | mask);
    if (slot == kLgSlotResidual) return;
    status_[kLgSlotResidual] |= kLgStale;
    if (slot == kLgSlotLocal) return;
    for (int other : {kLgSlotMapping, kLgSlotDisplay, kLgSlotGeographic})
        if (other != slot) status_[other] |= kLgStale;
}

// True when each component in the mask is set and none of them is stale. Status 0x17 fails for
// kLgXY, since x carries the stale bit 0x10, but passes for kLgY.
bool VLocalGridCoord::TestStatus(int slot, unsigned mask) const {
    const unsigned s = GetStatus(slot);
    return (s & mask) == mask && (s & (mask << 4)) == 0;
}

// Not the opposite of TestStatus: a stale component keeps its valid bit, so both return false for
// it.
bool VLocalGridCoord::IsStatusClear(int slot, unsigned mask) const { return (GetStatus(slot) & mask) == 0; }

void VLocalGridCoord::MarkStale(int slot, unsigned mask) {
    PROJ_ASSERT(slot >= 0 && slot < 5, "lgrid");
    // The valid bits stay, so the old value is still known to exist. Masking with kLgXYZ keeps the
    // shifted bits within 0x70.
    status_[slot] = static_cast<uint8_t>(status_[slot] | ((mask & kLgXYZ) << 4));
    status_[kLgSlotResidual] |= kLgStale;
}

uint8_t VLocalGridCoord::GetStatus(int slot) const {
    PROJ_ASSERT(slot >= 0 && slot < 5, "lgrid");
    return status_[slot];
}

void VLocalGridCoord::SetStatus(int slot, uint8_t status) {
    PROJ_ASSERT(slot >= 0 && slot < 5, "lgrid");
    // Overwrites the raw byte, stale bits included, without marking the residual stale.
    status_[slot] = status;
}

void VLocalGridCoord::SetName(const char* text) {
    // Clearing all 17 bytes and copying at most 16 leaves a terminator, which strncpy does not add
    // to longer text. A null text gives an empty name.
    std::memset(name_, 0, sizeof name_);
    if (text) std::strncpy(name_, text, 16);
}

bool VLocalGridParams::GetShifts(double* x, double* y, double* height) const {
    PROJ_ASSERT(x && y && height, "lgrid");
    *x = shiftX_;
    *y = shiftY_;
    *height = heightShift_;
    return true;
}

void VLocalGridParams::SetShifts(double x, double y, double height) {
    shiftX_ = x;
    shiftY_ = y;
    heightShift_ = height;
}

bool VLocalGridParams::GetRotation(double* radians) const {
    PROJ_ASSERT(radians, "lgrid");
    *radians = rotation_;
    return true;
}

// Sine and cosine are derived here so that they agree with the angle; operator== compares them
// too.
void VLocalGridParams::SetRotation(double radians) {
    rotation_ = radians;
    sinRotation_ = std::sin(radians);
    cosRotation_ = std::cos(radians);
}

bool VLocalGridParams::GetRotationDegrees(double* degrees) const {
    PROJ_ASSERT(degrees, "lgrid");
    *degrees = rotation_ * 180.0 / M_PI;
    return true;
}

void VLocalGridParams::SetRotationDegrees(double degrees) { SetRotation(degrees * M_PI / 180.0); }

bool VLocalGridParams::GetScale(double* scale) const {
    PROJ_ASSERT(scale, "lgrid");
    *scale = scale_;
    return true;
}

void VLocalGridParams::SetScale(double scale) {
    // Zero has no inverse, and inverseScale_ must match scale_.
    PROJ_ASSERT(scale != 0.0, "lgrid");
    scale_ = scale;
    inverseScale_ = 1.0 / scale;
}

// Compares bit patterns, not numeric values: 0.0 and -0.0 differ. Both arrays must list the
// members in the same order.
bool VLocalGridParams::operator==(const VLocalGridParams& o) const {
    const double mine[8] = {cosRotation_, shiftX_, shiftY_, heightShift_, rotation_, scale_, inverseScale_, sinRotation_};
    const double theirs[8] = {o.cosRotation_, o.shiftX_, o.shiftY_, o.heightShift_,
                              o.rotation_,    o.scale_,  o.inverseScale_, o.sinRotation_};
    return std::memcmp(mine, theirs, sizeof mine) == 0;
}

VLocalGridErr::VLocalGridErr(const char* text)
    : NCException(-1, "", -1, "Compile date not set.", "Compile time not set.", text) {}

// Scale is local units per mapping unit, so the coefficients divide by it, and the shifts enter
// negated. Rotation 30, scale 2 and shifts 100, 200 give a_ = 0.433, b_ = -0.25, c_ = -100, d_ =
// -200.
VLocalGrid::VLocalGrid(double rotationDegrees, double scale, double shiftX, double shiftY, double heightShift) {
    if (scale == 0.0) throw VLocalGridErr("VLocalGrid() - Scale factor cannot be zero!");
    const double r = rotationDegrees * 0.017453292519943295;
    a_ = std::cos(r) / scale;
    b_ = -std::sin(r) / scale;
    c_ = -shiftX;
    d_ = -shiftY;
    e_ = heightShift;
}

// With rotation 90, scale 0.5 and shifts -10, -20 the coefficients are a_ = 0, b_ = -2, c_ = 10,
// d_ = 20, and local (1, 0) becomes (10, 22).
std::array<double, 3> VLocalGrid::Forward(const std::array<double, 3>& l) const {
    return {a_ * l[0] + b_ * l[1] + c_, a_ * l[1] - b_ * l[0] + d_, l[2] - e_};
}

std::array<double, 3> VLocalGrid::Inverse(const std::array<double, 3>& m) const {
    // The determinant of the 2x2 part, equal to 1 / scale²; it must not be zero.
    const double n = a_ * a_ + b_ * b_;
    return {((m[0] - c_) * a_ - (m[1] - d_) * b_) / n, ((m[0] - c_) * b_ + (m[1] - d_) * a_) / n, m[2] + e_};
}

std::array<double, 4> VLocalGrid::GetParams() const {
    const double n = a_ * a_ + b_ * b_;
    double rotation = 0.0, scale = 0.0;
    // Both coefficients are zero when the fit collapses to one mapping position; scale 0 then
    // tells the caller that there is no usable grid.
    if (n != 0.0) {
        // The angle comes back between -180 and 180, so a grid built with 270 reports -90.
        rotation = std::atan2(-b_, a_) * 57.29577951308232;
        scale = 1.0 / std::sqrt(n);
    }
    return {rotation, scale, -c_, -d_};
}

namespace {

void checkRows(int n, const NCMatrix& rows, const char* text) {
    if (n < 1 || rows.Rows() < n || rows.Columns() < 2) throw VLocalGridErr(text);
}

}  // namespace

void VLocalGrid::ComputeParams(int n, const NCMatrix& mapping, const NCMatrix& local) {
    checkRows(n, mapping, "VLocalGrid::ComputeParams():  Invalid mapping coordinate array.");
    checkRows(n, local, "VLocalGrid::ComputeParams():  Invalid local coordinate array.");
    // Design rows (x, -y, 1, 0) and (y, x, 0, 1) per point, unit weights.
    NCMatrix design(2 * n, 4);
    NCVector observed(2 * n);
    for (int i = 0; i < n; ++i) {
        const double x = local[i][0], y = local[i][1];
        design[2 * i].Set(4, x, -y, 1.0, 0.0);
        design[2 * i + 1].Set(4, y, x, 0.0, 1.0);
        observed[2 * i] = mapping[i][0];
        observed[2 * i + 1] = mapping[i][1];
    }
    const NCMatrix transposed = design.Transposed();
    // Solves the normal equations. The Cholesky inverse needs a positive definite matrix, which
    // takes points at two or more different local positions.
    const NCVector u = (transposed * design).InverseCholesky() * (transposed * observed);
    a_ = u[0];
    // The design solves X = p x - q y + c, while Forward adds b_ * y, hence the sign change. The
    // height shift e_ is not touched.
    b_ = -u[1];
    c_ = u[2];
    d_ = u[3];
}

bool ComputeLocalGridFromPoints(VLocalGridIterAbstract& points, VLocalGridParams* params, double unitFactor) {
    PROJ_ASSERT(params != nullptr, "lgrid");
    try {
        NCMatrix mapping(100, 2), local(100, 2);
        int n = 0;
        points.Restart();
        // The limit counts accepted points, so skipped ones use up no matrix row.
        while (points && n < 100) {
            const VLocalGridCoord& p = points++;
            if (!p.IsEnabled() || !p.TestStatus(kLgSlotMapping, kLgXY) || !p.TestStatus(kLgSlotLocal, kLgXY)) continue;
            mapping[n].Set(2, p.GetMapping().x, p.GetMapping().y);
            local[n].Set(2, p.GetLocal().x, p.GetLocal().y);
            ++n;
        }
        if (n == 0) return false;
        double rotation, scale, shiftX, shiftY;
        // One point cannot fix four unknowns, so only a translation is derived and the scale comes
        // from the unit. With unitFactor 0.3048, mapping x 100 and local x 5, the shift is 1.524 -
        // 100 = -98.476.
        if (n == 1) {
            rotation = 0.0;
            scale = 1.0 / unitFactor;
            shiftX = local[0][0] * unitFactor - mapping[0][0];
            shiftY = local[0][1] * unitFactor - mapping[0][1];
        } else {
            VLocalGrid grid;
            grid.ComputeParams(n, mapping, local);
            const auto p = grid.GetParams();
            rotation = p[0];
            scale = p[1];
            shiftX = p[2];
            shiftY = p[3];
        }
        // Tested before the first setter, so `params` keeps its old content and SetScale does not
        // meet a zero.
        if (scale == 0.0) return false;
        params->SetShifts(shiftX, shiftY, 0.0);
        params->SetRotationDegrees(rotation);
        params->SetScale(scale);
        return true;
    } catch (const NXMath& e) {
        // The matrix library names no cause; the user needs one.
        throw VXBase(*e.Message() ? e.Message()
                                  : "The control points do not fix a local grid: use points at different "
                                    "local positions.");
    } catch (const NCException& e) {
        throw VXBase(e.Message());
    }
}
