#pragma once
// Satellite positions from almanac records, and where a satellite stands in
// the sky of a site. Each caller keeps its own site frame: two documents open
// at once each compute for their own site.

#include "win/apps/trelvun/epoch/epochtime.h"
#include "win/apps/trelvun/epoch/orbitrec.h"

// Latitude and longitude in radians, ellipsoidal height in metres.
struct VSitePosition {
    double latitude = 0;
    double longitude = 0;
    double height = 0;
};

// A site as the sky computation needs it: its ECEF position (metres), its
// geodetic coordinates as recomputed from that position, and the terms of
// its local east/north/up frame.
struct VSiteFrame {
    double x = 0, y = 0, z = 0;
    VSitePosition geodetic;
    double cosPhi = 0, minusSinLambda = 0, cosLambda = 0, minusSinPhiCosLambda = 0, minusSinPhiSinLambda = 0,
           cosPhiCosLambda = 0, cosPhiSinLambda = 0, sinPhi = 0;
};

void vGeodeticToCartesian(double latitude, double longitude, double height, double& x, double& y, double& z);
VSiteFrame vSiteFrameAt(double x, double y, double z);
VSiteFrame vSiteFrame(const VSitePosition& site);

// ECEF position (metres, WGS 84) of the slot at `time`, as transmitted towards
// `site` (ECEF); zeros when the record fits neither method.
void vSatellitePosition(const GPSTEMPS& time, const VOrbitRecord& record, const double site[3], double satellite[3]);

// Azimuth (0..360) and elevation in degrees of a satellite from `site`; a zero
// position gives 0, 0.
void vAzimuthElevation(const VSiteFrame& site, const double satellite[3], double& azimuth, double& elevation);

// True for the slots computed by the GLONASS method.
inline bool boIsGlonassRecord(const VOrbitRecord& record) { return record.prn == 0 || record.prn > 37; }
