#pragma once
// Formatting and scanning of numbers in the "C" locale for the calling thread,
// whatever locale the process (or the window layer) has set.

#include <cstdarg>
#include <cstddef>

// While alive, the calling thread formats and scans numbers in the "C" locale.
class NCLocaleScope {
public:
    NCLocaleScope();
    ~NCLocaleScope();
    NCLocaleScope(const NCLocaleScope&) = delete;
    NCLocaleScope& operator=(const NCLocaleScope&) = delete;

private:
    void* previous_;
};

// vsnprintf / vsscanf in the "C" locale.
int iFormatC(char* buffer, size_t size, const char* format, va_list args);
int iScanC(const char* text, const char* format, va_list args);
