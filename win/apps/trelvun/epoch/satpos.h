#pragma once
// Satellite positions from almanac records, and where a satellite stands in
// the sky of the current site. The site is module-wide state: set it with
// vSetSite before computing azimuths and elevations for it.

#include "win/apps/trelvun/epoch/epochtime.h"
#include "win/apps/trelvun/epoch/orbitrec.h"

// Latitude and longitude in radians, ellipsoidal height in metres.
struct VSitePosition {
    double latitude = 0;
    double longitude = 0;
    double height = 0;
};

void vInitEllipsoid();
void vGeodeticToCartesian(double latitude, double longitude, double height, double& x, double& y, double& z);
void vSetSiteFrame(double x, double y, double z);
void vSetSite(const VSitePosition& site);
void vGetSiteCartesian(double& x, double& y, double& z);
// The site's geodetic coordinates as recomputed from its ECEF ones.
VSitePosition vGetSiteGeodetic();

// ECEF position (metres, WGS 84) of the slot at `time`, as transmitted towards
// `site` (ECEF); zeros when the record fits neither method.
void vSatellitePosition(const GPSTEMPS& time, const VOrbitRecord& record, const double site[3], double satellite[3]);

// Azimuth (0..360) and elevation in degrees of a satellite from the current
// site; a zero position gives 0, 0.
void vAzimuthElevation(const double satellite[3], double& azimuth, double& elevation);

// True for the slots computed by the GLONASS method.
inline bool boIsGlonassRecord(const VOrbitRecord& record) { return record.prn == 0 || record.prn > 37; }
