#pragma once
// The guard of every place no exception may pass: a library's exported
// entries, a COM server's entries and a program's main (docs/errors.md).
// An exception of any kind is described by sDescribeCurrentException(), the
// text goes to `report`, and the entry answers its documented failure value.

#include <string>
#include <utility>

#include "classlib/base/orbexception.h"

namespace entryguard {

template <class Result, class Report, class Body>
Result Run(Result failure, Report&& report, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        try {
            report(sDescribeCurrentException());
        } catch (...) {
            // Nothing is left to tell it with; the failure value still goes back.
        }
        return failure;
    }
}

// The status a program ends with when an exception reaches its main.
constexpr int kProgramFailure = 1;

// "program: text" on standard error.
void ReportToStandardError(const char* program, const std::string& text) noexcept;

// A program's main without windows: the description goes to standard error.
template <class Body>
int Main(const char* program, Body&& body) noexcept
{
    return Run(kProgramFailure, [program](const std::string& text) { ReportToStandardError(program, text); },
               std::forward<Body>(body));
}

}  // namespace entryguard
