#pragma once
// Exceptions of the main program and the two throwing assertion functions.
// Assertions are never compiled out: they unwind to the nearest handler and
// their text names the kind, the source file and the line.

#include <string>

#include "indep/except/callsite.h"
#include "indep/except/xmsg.h"

// Assertion kinds; any other value is reported as kXKindUnknown.
enum : int {
    kXKindGeneral = 0,
    kXKindUnknown = 1,
    kXKindNullPointer = 2,
    kXKindBadCast = 3,
};

// Severities carried as a hidden marker behind the text's NUL.
enum : int {
    kXSeverityFatal = 1,
    kXSeverityWarning = 2,
    kXSeverityInformation = 3,
};

class VXBase : public xmsg {
public:
    explicit VXBase(const std::string& text) : xmsg(text) {}
};

class VXAssert : public VXBase {
public:
    VXAssert(const char* sourceFile, int line, int kind);
};

class VXInvalidPtr : public VXAssert {
public:
    VXInvalidPtr(const char* sourceFile, int line, int kind) : VXAssert(sourceFile, line, kind) {}
};

// The text of a kind; out-of-range kinds give "Unknown".
const char* lpszAssertKindText(int kind);

[[noreturn]] void vThrowAssert(const char* sourceFile, int line);
[[noreturn]] void vThrowInvalidPtr(const char* sourceFile, int line, int kind);

// Throws VXAssert naming the caller's file and line when the condition is false.
inline void vAssert(bool condition, VCallSite where = VCallSite::Here()) {
    if (!condition)
        vThrowAssert(where.file_name(), static_cast<int>(where.line()));
}
