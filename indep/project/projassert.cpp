/*
 * Raises the engine's assertion exception with the source name and line in its message; a null
 * name becomes empty.
 */
#include "indep/project/projassert.h"

VXProjAssert::VXProjAssert(const std::string& source, int line)
    : std::logic_error("Assertion Failed: " + source + " - line " + std::to_string(line)),
      source_(source),
      line_(line) {}

void projThrowAssert(const char* source, int line) { throw VXProjAssert(source ? source : "", line); }
