#pragma once
// One almanac slot flattened into doubles: the only input of the position
// routines. Filled afresh from the almanac for every computed time.

#include <cstdint>

struct VAlmanacStruct;

struct VOrbitRecord {
    uint8_t prn = 0;
    double eccentricity = 0;
    double referenceTimeOfWeek = 0;  // seconds
    int32_t referenceWeek = 0;
    double rateOfRightAscension = 0;  // rad/s
    double rightAscension = 0;        // rad, at the reference time
    double argumentOfPerigee = 0;     // rad
    double meanAnomaly = 0;           // rad, at the reference time
    double semiMajorAxis = 0;         // m
    double sqrtSemiMajorAxis = 0;
    double inclination = 0;           // rad
    int32_t glonassReferenceWeek = 0;
    double glonassReferenceTimeOfWeek = 0;  // seconds
    int32_t glonassSlot = 0;
    int32_t glonassNumber = 0;
    int32_t frequencyChannel = 0;
    int32_t satelliteType = 0;
    int32_t glonassHealth = 0;
    double tLambda = 0;
    double lambda = 0;
    double deltaI = 0;
    double epsilon = 0;
    double omega = 0;
    double deltaT = 0;
    double deltaTDot = 0;
    double tau = 0;
};

void vAlmanacToOrbitRecord(const VAlmanacStruct& almanac, VOrbitRecord& record);
