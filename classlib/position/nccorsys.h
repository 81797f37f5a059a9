#pragma once
// Coordinate systems of the conversion library: an ellipsoid, a datum as a
// seven-parameter transformation to WGS84, a placeholder geoid, and the
// system that shows earth-centred WGS84 positions in other representations.

#include <cstdint>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/ncstring.h"
#include "classlib/list/nclist.h"
#include "classlib/math/ncmatrix.h"
#include "classlib/math/ncvector.h"

class NXCoord : public NCException {
public:
    enum : int { kNoConvergence = 1202, kUnsupportedKind = 1203 };
    using NCException::NCException;
};

// Representation kinds of a coordinate.
enum NCCoordKind : int32_t {
    GEOGDMS = 0,  // geographic, decimal degrees (DMS is the caller's formatting)
    GEOGDM = 1,   // geographic, decimal degrees (DM for the caller)
    GEOGD = 2,    // latitude, longitude in degrees, height in the system's unit
    CART = 3,     // earth-centred X, Y, Z of the system's datum
    GRID = 4,     // projected: not supported by the base system
    GEOGRAD = 5,  // latitude, longitude in rad, height in the system's unit
};

class NCEllipse {
public:
    NCEllipse();  // WGS84
    NCEllipse(double a, double f, const char* name, const char* code);

    double a;   // semi-major axis, m
    double f;   // flattening
    double e2;  // first eccentricity squared, 2f - f^2
    NCString name;
    NCString code;
};

class NCDatum {
public:
    NCDatum();  // WGS84 itself

    NCString name;
    NCString code;
    NCVector translations;  // TX, TY, TZ, m
    NCVector rotations;     // RX, RY, RZ, arc-seconds
    double scale;           // factor, 1.0 for none
    NCEllipse ellipse;
};

class NCGeoid {
public:
    NCGeoid(const char* name = "Fixed", const char* code = "FIXED") : name(name), code(code) {}
    virtual ~NCGeoid() = default;
    // Geoid height at a position; -9999 when no undulation is known.
    virtual double GetHeight(double, double) const { return -9999.0; }
    // Kind of model; the fixed geoid is 0.
    virtual int GetKind() const { return 0; }

    NCString name;
    NCString code;
};

class NCCoordSys {
public:
    NCCoordSys();
    NCCoordSys(const NCCoordSys&) = delete;
    NCCoordSys& operator=(const NCCoordSys&) = delete;
    virtual ~NCCoordSys();

    virtual void SetDatum(const NCDatum& datum) { datum_ = datum; }
    // Hooks for projected systems; a geographic system has no projection,
    // so no zone and no hemisphere (-99) and no projection parameters.
    virtual void UpdateProjection() {}
    virtual int GetZone() const { return -99; }
    virtual int GetHemisphere() const { return -99; }
    virtual NCPTList<NCString> GetParameterNames() const { return {}; }
    // Earth-centred WGS84 position -> the kind (NXCoord 1203 for GRID or other).
    virtual NCVector ToKind(const NCVector& wgs84, int kind) const;
    // The kind -> earth-centred WGS84 (NXCoord 1203 for a kind that is no input).
    virtual NCVector FromKind(const NCVector& values, int kind) const;
    virtual NCVector CovarianceFromKind(const NCVector& wgs84, const NCVector& covariance,
                                       int kind) const;
    virtual NCVector CovarianceToKind(const NCVector& wgs84, const NCVector& covariance,
                                      int kind) const;

    // Takes ownership of the geoid, deleting the one held.
    void SetGeoid(NCGeoid* geoid);
    const NCString& GetGeoidCode() const { return geoid_->code; }  // until the geoid is replaced
    const NCDatum& GetDatum() const { return datum_; }
    void SetScale(double scale) { scale_ = scale; }
    double GetScale() const { return scale_; }

    NCVector PositionFromDms(char latHemisphere, double latDeg, double latMin, double latSec,
                             char lonHemisphere, double lonDeg, double lonMin, double lonSec,
                             double height) const;
    static double DmsToDegrees(char hemisphere, double degrees, double minutes, double seconds);
    // Datum number of a receiver datum code (the OEM4 position logs' ids); 255
    // for a code not in the list.
    static int DatumIdFromName(const char* name);

    NCVector GeodeticToCartesian(double lat, double lon, double h, bool degrees) const;
    NCVector CartesianToGeodetic(double x, double y, double z, bool degrees) const;
    double PrimeVerticalRadius(double lat) const;
    double MeridianRadius(double lat) const;
    double SemiMinorAxis() const;
    NCMatrix RotationMatrix() const;
    NCVector ToWGS84(const NCVector& local) const;
    NCVector FromWGS84(const NCVector& wgs84) const;
    // Columns: unit vectors north, east and up at (lat, lon, h), rad.
    NCMatrix LocalToCartesianJacobian(double lat, double lon, double h) const;

    int32_t refCount = 0;

private:
    NCDatum datum_;
    NCString name_{"Geographic"};
    NCString code_{"GEOG"};
    NCGeoid* geoid_;
    double scale_ = 1.0;
};
