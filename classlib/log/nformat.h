#pragma once
// printf-style formatting for diagnostics, always in the "C" locale so that a
// program that switched its locale still writes "1.5", never "1,5".

#include <cstdarg>
#include <string>

std::string nFormatV(const char* format, va_list args);
std::string nFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
