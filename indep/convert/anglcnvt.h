#pragma once
// Angle conversions between radians, decimal degrees and degrees, minutes and
// seconds. Every out-pointer must be given (an assertion otherwise).

#include <vector>

void vDegToRad(double degrees, double* out);
void vRadToDeg(double radians, double* out);
// Read a number of degrees (radians) and convert it; return the fields read.
int iDegTextToRad(const char* text, double* out);
int iRadTextToDeg(const char* text, double* out);

void vDegMinSecToDeg(double d, double m, double s, double* out);
void vDegMinSecTextToDeg(const char* text, double* out);
void vDegMinSecToRad(double d, double m, double s, double* out);
void vDegMinSecTextToRad(const char* text, double* out);

// Whole degrees (signed), whole minutes and seconds; seconds that would read
// 59.999 or more carry into the minutes.
void vDegToDegMinSec(double degrees, double* d, double* m, double* s);
void vRadToDegMinSec(double radians, double* d, double* m, double* s);
// "d mm ss.ssssss", with '-' in front of a 0 degrees part of a negative angle.
void vDegToDegMinSecText(double degrees, char* out, int outSize);
void vRadToDegMinSecText(double radians, char* out, int outSize);

// Returns the minutes.
int iDegToSignedDMS(double degrees, char* negative, int* d, int* m, double* s);
int iRadToSignedDMS(double radians, char* negative, int* d, int* m, double* s);
int iAbs(int value);

// The mean of longitudes in radians the short way round: each is unwrapped to
// within half a turn of the first before averaging, so points on either side
// of ±180° meet near ±180°, not on the far side of the earth. In (-pi, pi];
// 0 for none.
double dMeanLongitude(const std::vector<double>& radians);
