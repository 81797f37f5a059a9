#pragma once
// Number reading that never depends on the process locale: the one place
// the project turns text into numbers.

#include <cstdint>

// The scanners of [first, last), which need not end in a NUL: leading blanks,
// an optional sign, then the number; the end of what was read, or null (value
// unchanged) when no number is there. An integer that does not fit a long is
// no number. A real's magnitude too large reads as +-HUGE_VAL, one too small
// as the nearest representable value, as strtod gives them; rangeError, when
// given, says whether that happened.
const char* pScanInt(const char* first, const char* last, long& value);
const char* pScanDouble(const char* first, const char* last, double& value, bool* rangeError = nullptr);

// The same on a NUL-terminated text at p, the way scanf's %ld and %lf read
// (digits, point, exponent; no hexadecimal form): p is advanced past the
// number, and left alone with false when none is there.
bool boScanInt(const char*& p, long& value);
bool boScanDouble(const char*& p, double& value);

// Whole texts: the number may have blanks around it, but anything else after
// it makes the text invalid, as do values outside the target type.
bool boParseLong(const char* text, int32_t* value);
// Finite values only ("inf" and "nan" are not numbers here); underflow reads
// as the nearest representable value.
bool boParseDouble(const char* text, double* value);
