/*
 * Loads a string-table entry and, where the loader places no characters, writes a numbered error
 * text instead, so the caller's buffer ends up terminated.
 */
#include "win/winext/vloadsz.h"

#include <cstdio>
#include <cstring>

#include "indep/except/vxbase.h"

int iLoadSz(char* buffer, int size, unsigned id, HINSTANCE module) {
    if (!module || !buffer) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    vAssert(size > 0);
    int n = os::LoadString(module, id, buffer, size);
    if (n > 0) return n;
    // Room for the 29 fixed characters, ten digits and the NUL.
    char fallback[40];
    std::snprintf(fallback, sizeof fallback, "(#R%ld) Internal Software Error.", static_cast<long>(id));
    n = static_cast<int>(std::min(std::strlen(fallback), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, fallback, static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

char* lpszLoadSz(char* buffer, int size, unsigned id, HINSTANCE module) {
    iLoadSz(buffer, size, id, module);
    return buffer;
}
