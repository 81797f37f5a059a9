#pragma once
// Number writing that never depends on the process locale, and bounded
// copies. Reading is classlib/base/numparse.h's.

#include <cstddef>
#include <string>

// value with the given number of decimals, '.' as the point, padded on the
// left with zeros (zeroPad) or blanks to width characters.
std::string strFormatFixed(double value, int decimals, int width = 0, bool zeroPad = false);

// Copies text into out (outSize bytes) and terminates it; returns false when
// text had to be cut.
bool boCopyBounded(char* out, std::size_t outSize, const std::string& text);
