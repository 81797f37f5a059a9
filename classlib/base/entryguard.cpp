/*
 * Prints the report through C stdio, which throws nothing, as noexcept requires.
 */
#include "classlib/base/entryguard.h"

#include <cstdio>

namespace entryguard {

void ReportToStandardError(const char* program, const std::string& text) noexcept
{
    std::fprintf(stderr, "%s: %s\n", program, text.c_str());
}

}  // namespace entryguard
