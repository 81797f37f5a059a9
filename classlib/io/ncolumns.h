#pragma once
// Fixed-column fields of text records (RINEX, SP3): columns count from 1, a
// field that reaches past the end of its line is cut short, one that starts
// past it is empty. Numbers read the same in every locale and accept Fortran
// exponents (1.5D-05).

#include <string>
#include <string_view>

#include "classlib/bufstr/nstring.h"

// Columns first..first+width-1 of line, cut to the line.
std::string_view ColumnField(std::string_view line, int first, int width);
inline std::string_view ColumnField(const NString& line, int first, int width)
{
    return ColumnField(std::string_view(line.Chars(), static_cast<size_t>(line.Length())), first,
                       width);
}
// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// The field as a number; false (value untouched) when it holds none. The
// whole trimmed field must be the number.
bool ColumnReal(std::string_view field, double* value);
bool ColumnInt(std::string_view field, int* value);
