#pragma once
// Assertion failures of the projection engine: programming errors (null
// arguments, corrupt records, indexes out of range) raise the foundation's
// assertion exceptions with the module's source name and the line.

#include "indep/except/vxbase.h"

using VXProjAssert = VXAssert;

[[noreturn]] inline void projThrowAssert(const char* source, int line) { vThrowAssert(source, line); }

#define PROJ_ASSERT(cond, source)                         \
    do {                                                  \
        if (!(cond)) projThrowAssert((source), __LINE__); \
    } while (0)

// A pointer that must not be null: VXInvalidPtr of the null-pointer kind.
#define PROJ_CHECK_PTR(ptr, source)                                               \
    do {                                                                          \
        if (!(ptr)) vThrowInvalidPtr((source), __LINE__, kXKindNullPointer);      \
    } while (0)
