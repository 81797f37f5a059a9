#pragma once
// The library's own formatter of wide texts into BSTRs, and the loading of
// its texts by number.
//
// Conversions: '%', flags "-+# " in any order, a width (digits, a leading 0
// for zero padding, or '*' taking an int32; negative means zero padding), a
// precision ('.' then digits or '*'), a size ('h' 16-bit integers, 'l',
// 'L' long double for 'f'), then one of d i u o x X c s f n %. Integers,
// characters (char16_t) and strings (const char16_t*, null prints empty)
// take one int-sized argument each; 'f' takes a double (a long double with
// 'L'); 'n' stores the characters written so far into an int32_t*. e E g G p
// and unknown conversions print nothing and take no argument. The output is
// cut at kFormatLimit characters.

#include <cstdarg>
#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/os/stringtable.h"

namespace nerabell {

inline constexpr int kFormatLimit = 1023;

// Formats into a new BSTR that replaces (and frees) *out; the new length, or
// 0 when it could not be allocated.
int BstrFormat(BSTR* out, LPCOLESTR format, ...);
int BstrFormatV(BSTR* out, LPCOLESTR format, va_list args);
// Loads text `id` of `module` (at most 511 characters) and formats with it.
int BstrFormatResource(BSTR* out, HINSTANCE module, int32_t id, ...);
// Stores a new BSTR of text `id` (empty when there is none) in *holder,
// freeing what it held, and returns it.
BSTR BstrLoadString(BSTR* holder, HINSTANCE module, int32_t id);

}  // namespace nerabell
