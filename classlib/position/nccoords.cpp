/*
 * Holds a position and its covariance in WGS84 Cartesian form and leaves conversions to a
 * coordinate system. Setters turn the given kind into the stored form at once, and getters convert
 * back on demand. Geographic standard deviations are converted at the stored position, because
 * north, east and up depend on it, so the position must be set first. Copies share one
 * reference-counted system.
 */
#include "classlib/position/nccoords.h"

#include <cmath>

bool NCCoordinate::conversionAllowed_ = false;

NCCoordinate::NCCoordinate() : covariance_(6, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)
{
    conversionAllowed_ = true;
}

// The copy shares the source's own system, so a change made through either
// reaches both, as with a system made in the constructor.
NCCoordinate::NCCoordinate(const NCCoordinate& o)
    : undulation(o.undulation), x_(o.x_), y_(o.y_), z_(o.z_), covariance_(o.covariance_),
      accuracyKind_(o.accuracyKind_), system_(&o.OwnSystem())
{
    // OwnSystem starts a new system at 1 for the source, so the first copy brings it to 2.
    ++system_->refCount;
}

NCCoordinate& NCCoordinate::operator=(const NCCoordinate& o)
{
    x_ = o.x_;
    y_ = o.y_;
    z_ = o.z_;
    covariance_ = o.covariance_;
    undulation = o.undulation;
    accuracyKind_ = o.accuracyKind_;
    return *this;
}

NCCoordinate::~NCCoordinate()
{
    if (!system_)
        return;
    if (system_->refCount <= 1)
        delete system_;
    else
        --system_->refCount;
}

NCCoordSys& NCCoordinate::OwnSystem() const
{
    if (!system_) {
        system_ = new NCCoordSys;
        system_->refCount = 1;
    }
    return *system_;
}

const NCCoordSys& NCCoordinate::DefaultSystem()
{
    static const NCCoordSys* const system = new NCCoordSys;
    return *system;
}

NCVector NCCoordinate::GetPosition(int kind) const
{
    return ReadSystem().ToKind(Wgs84(), kind);
}

NCVector NCCoordinate::GetStdDev(int kind) const
{
    if (!conversionAllowed_ && kind != accuracyKind_)
        NC_THROW(NXCoord, NXCoord::kUnsupportedKind);
    NCVector c = ReadSystem().CovarianceToKind(Wgs84(), covariance_, kind);
    // Rounding in the matrix products can leave a zero variance slightly negative, which sqrt
    // would turn into NaN.
    c.Abs();
    return NCVector(3, std::sqrt(c[0]), std::sqrt(c[1]), std::sqrt(c[2]));
}

void NCCoordinate::SetXYZ(double x, double y, double z)
{
    x_ = x;
    y_ = y;
    z_ = z;
}

void NCCoordinate::SetStdDevXYZ(double sx, double sy, double sz)
{
    covariance_ = NCVector(6, sx * sx, sy * sy, sz * sz, 0.0, 0.0, 0.0);
    accuracyKind_ = CART;
}

void NCCoordinate::SetPosition(double a, double b, double c, int kind)
{
    NCVector p = ReadSystem().FromKind(NCVector(3, a, b, c), kind);
    x_ = p[0];
    y_ = p[1];
    z_ = p[2];
}

void NCCoordinate::SetStdDev(double sa, double sb, double sc, int kind)
{
    NCVector v(6, sa * sa, sb * sb, sc * sc, 0.0, 0.0, 0.0);
    v.Abs();
    // Converted before a member changes, so a refused kind leaves the old covariance and its kind
    // in place.
    NCVector converted = ReadSystem().CovarianceFromKind(Wgs84(), v, kind);
    accuracyKind_ = kind;
    covariance_ = converted;
}
