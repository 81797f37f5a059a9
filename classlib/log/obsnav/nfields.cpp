/*
 * Splits a log line into owned strings once, so that later lookups go by index.
 */
#include "classlib/log/obsnav/nfields.h"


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
    // A closing separator still yields a last empty field: "a,b," split at commas gives three,
    // while an empty text gives none.
    if (any)
        fields_.push_back(field);
}

const char* nLogFields::operator[](int i) const
{
    return Has(i) ? fields_[static_cast<size_t>(i)].c_str() : "";
}
