#pragma once
// Assertion failures of the projection engine: programming errors (null
// arguments, corrupt records, indexes out of range) carry the module's source
// name and the line.

#include <stdexcept>
#include <string>

// Raised by a failed assertion of this engine. It stands in until the
// foundation's VXAssert is available and then becomes a thin alias of it.
class VXProjAssert : public std::logic_error {
public:
    VXProjAssert(const std::string& source, int line);
    const std::string& Source() const { return source_; }
    int Line() const { return line_; }

private:
    std::string source_;
    int line_;
};

[[noreturn]] void projThrowAssert(const char* source, int line);

#define PROJ_ASSERT(cond, source)                      \
    do {                                               \
        if (!(cond)) projThrowAssert((source), __LINE__); \
    } while (0)
