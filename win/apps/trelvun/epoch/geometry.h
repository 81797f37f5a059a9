#pragma once
// The two pieces of earth geometry the DOP computation takes from the
// foundation's geodesy, in the form it needs them.

// Site-to-satellite vector corrected for the earth's rotation during the
// signal's travel, and its length (metres).
double dGeometricRange(const double satellite[3], const double site[3], double difference[3]);

// Geodetic latitude and longitude (rad) of an ECEF point on WGS 84.
void vSiteLatitudeLongitude(const double site[3], double& latitude, double& longitude);
