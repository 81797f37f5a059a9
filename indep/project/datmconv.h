#pragma once
// Datum converters: the null converter for equivalent datums and the
// Cartesian converter through earth-centred coordinates with a seven-parameter
// coordinate-frame transformation per datum.

#include <cstdint>

#include "indep/project/coordinate.h"
#include "indep/project/datum.h"

class VDatumConverterAbstract {
public:
    VDatumConverterAbstract(VDatum* source, VDatum* destination, bool ownsSource, bool ownsDestination);
    virtual void Convert(VCoordinate* c);
    virtual ~VDatumConverterAbstract();
    VDatumConverterAbstract(const VDatumConverterAbstract&) = delete;
    VDatumConverterAbstract& operator=(const VDatumConverterAbstract&) = delete;

protected:
    VDatum* source_;
    VDatum* destination_;
    int32_t ownsSource_;
    int32_t ownsDestination_;
};

class VDatumConverterNull : public VDatumConverterAbstract {
public:
    using VDatumConverterAbstract::VDatumConverterAbstract;
    void Convert(VCoordinate*) override {}
};

class VDatumConverterCarto : public VDatumConverterAbstract {
public:
    VDatumConverterCarto(VDatum* source, VDatum* destination, bool ownsSource, bool ownsDestination);
    void Convert(VCoordinate* c) override;

private:
    double sourceA_, destinationA_, sourceB_, destinationB_, sourceE2_, destinationE2_;
    // The datums' rotations, fixed for the converter's life.
    double sourceRotation_[3][3], destinationRotation_[3][3];
};

VDatumConverterAbstract* CreateDatumConverter(VDatum* source, VDatum* destination, bool ownsSource,
                                              bool ownsDestination);

// Geodetic (λ, φ, h) to earth-centred X, Y, Z on an ellipsoid (a, b, e²).
void geographicToEarthCentred(double a, double b, double e2, VCoordinate* c);
// Earth-centred to geodetic by the fixed-point iteration, capped; the polar
// axis is handled in closed form. False when the iteration does not settle.
bool earthCentredToGeographic(double a, double b, double e2, VCoordinate* c);
