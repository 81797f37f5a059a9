#include "classlib/log/obsnav/nfields.h"

#include <charconv>
#include <cstdlib>

nLogFields::nLogFields(const char* text, size_t start, const char* separators)
{
    size_t n = std::strlen(text);
    std::string field;
    bool any = false;
    for (size_t i = start; i < n; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n' || c == '*')
            break;
        any = true;
        if (std::strchr(separators, c)) {
            fields_.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (any)
        fields_.push_back(field);
}

const char* nLogFields::operator[](int i) const
{
    return Has(i) ? fields_[static_cast<size_t>(i)].c_str() : "";
}

namespace {
const char* skipBlanksAndPlus(const char* p, bool& negative)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    return p;
}
}  // namespace

long nLeadingInt(const char* text)
{
    bool negative;
    const char* p = skipBlanksAndPlus(text, negative);
    long v = 0;
    std::from_chars(p, p + std::strlen(p), v);
    return negative ? -v : v;
}

double nLeadingReal(const char* text)
{
    bool negative;
    const char* p = skipBlanksAndPlus(text, negative);
    double v = 0.0;
    std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    return negative ? -v : v;
}
