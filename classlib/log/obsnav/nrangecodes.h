#pragma once
// Pieces shared by the compressed range records of OEM3- and OEM4-style logs.

// Pseudorange standard deviation of a 4-bit code, m (RGED and RANGECMP).
double nPsrStdFromCode(unsigned code);

// The compressed carrier phase c wraps every 2^23 cycles; brings it back to
// the whole number of wraps closest to -pseudorange / wavelength.
double nUnwrapCarrierPhase(double pseudorange, double wavelength, double c);

// Rounds to the nearest integer, halves away from zero.
double nRoundHalfAway(double x);
