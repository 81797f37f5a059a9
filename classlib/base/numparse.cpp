#include "classlib/base/numparse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "classlib/base/clocale.h"

namespace {

bool onlyBlanksFrom(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    return *p == '\0';
}

}  // namespace

bool boParseLong(const char* text, int32_t* value)
{
    if (text == nullptr || value == nullptr)
        return false;
    NCLocaleScope c;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || !onlyBlanksFrom(end) || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool boParseDouble(const char* text, double* value)
{
    if (text == nullptr || value == nullptr)
        return false;
    NCLocaleScope c;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || !onlyBlanksFrom(end) || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}
