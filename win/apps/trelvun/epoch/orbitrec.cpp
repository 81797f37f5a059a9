/*
 * Copies one almanac slot into the flat orbit record, writing every field, so a record used again
 * keeps nothing of the satellite before.
 */
#include "win/apps/trelvun/epoch/orbitrec.h"

#include "indep/almanac/almanac/almanac.h"

void vAlmanacToOrbitRecord(const VAlmanacStruct& a, VOrbitRecord& r) {
    r.prn = static_cast<uint8_t>(a.PRN & 0xFF);
    r.eccentricity = a.e;
    // The almanac counts hundredths of a second; dividing by 100.0 rather than 100 keeps the
    // fraction, so 12345 becomes 123.45.
    r.referenceTimeOfWeek = static_cast<uint32_t>(a.reference.GetTimeOfWeek()) / 100.0;
    r.referenceWeek = static_cast<uint16_t>(a.reference.GetWeek());
    r.rateOfRightAscension = a.OmegaDot;
    r.rightAscension = a.Omega0;
    r.argumentOfPerigee = a.omega;
    r.meanAnomaly = a.M0;
    r.sqrtSemiMajorAxis = a.sqrtA;
    // Squares the root stored on the line above, so the two fields must be set in this order to
    // agree.
    r.semiMajorAxis = r.sqrtSemiMajorAxis * r.sqrtSemiMajorAxis;
    r.inclination = a.i;
    r.glonassReferenceWeek = static_cast<uint16_t>(a.gloReference.GetWeek());
    r.glonassReferenceTimeOfWeek = a.gloReference.GetTimeOfWeek() / 100.0;
    r.glonassSlot = a.gloSlot;
    r.glonassNumber = a.gloNumber;
    r.frequencyChannel = a.frequencyChannel;
    r.satelliteType = a.satelliteType;
    r.glonassHealth = a.gloHealth;
    r.tLambda = a.tLambda;
    r.lambda = a.lambda;
    r.deltaI = a.deltaI;
    r.epsilon = a.epsilon;
    r.omega = a.gloOmega;
    r.deltaT = a.deltaT;
    r.deltaTDot = a.deltaTDot;
    r.tau = a.tau;
}
