/*
 * Turns an assertion kind, file and line into the exception text and throws it; the text is
 * complete before the base is constructed.
 */
#include "indep/except/vxbase.h"

#include "indep/except/exctext.h"

const char* lpszAssertKindText(int kind) {
    switch (kind) {
    case kXKindGeneral: return "General";
    case kXKindNullPointer: return "Null Pointer";
    case kXKindBadCast: return "Bad Cast";
    default: return "Unknown";
    }
}

VXAssert::VXAssert(const char* sourceFile, int line, int kind)
    : VXBase(vBuildExceptionText(sourceFile, line, "Assertion Failed: ", lpszAssertKindText(kind),
                                 kXSeverityFatal)) {
    // Kept apart from the text, so a handler can read file and line without parsing it.
    SetSource(sourceFile, line);
}

void vThrowAssert(const char* sourceFile, int line) {
    throw VXAssert(sourceFile, line, kXKindGeneral);
}

void vThrowInvalidPtr(const char* sourceFile, int line, int kind) {
    throw VXInvalidPtr(sourceFile, line, kind);
}
