#pragma once
// Whole-text number parsing that ignores the process locale: the number may
// have blanks around it, but anything else after it makes the text invalid,
// as do values outside the target type.

#include <cstdint>

bool boParseLong(const char* text, int32_t* value);
// Finite values only ("inf" and "nan" are not numbers here); underflow reads
// as the nearest representable value.
bool boParseDouble(const char* text, double* value);
