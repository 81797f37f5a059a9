#pragma once
// Checked conversion of a decimal text to a double, independent of the locale.

// True and the value for a valid text: optional blanks, sign, digits with an
// optional point and an optional exponent, blanks; an empty text is 0. Any
// other character, or a magnitude beyond 1e306 in either direction, makes it
// invalid: then out is HUGE_VAL (negated for a text starting with '-').
bool boStringToDouble(const char* text, double* out);

// The leading integer of text, as atol reads it; 0 when there is none.
long lStrToLong(const char* text);
