#pragma once
// Number reading and writing that never depends on the process locale.

#include <cstddef>
#include <string>

// Reads an integer at p the way scanf's %d does (leading blanks, optional
// sign) and advances p past it; false and p unchanged when none is there.
bool boScanInt(const char*& p, long& value);
// The same for a decimal number (%f): digits, point, exponent.
bool boScanDouble(const char*& p, double& value);

// value with the given number of decimals, '.' as the point, padded on the
// left with zeros (zeroPad) or blanks to width characters.
std::string strFormatFixed(double value, int decimals, int width = 0, bool zeroPad = false);

// Copies text into out (outSize bytes) and terminates it; returns false when
// text had to be cut.
bool boCopyBounded(char* out, std::size_t outSize, const std::string& text);
