/*
 * Cuts fixed columns out of a text line and turns them into numbers. The number readers trim their
 * own copy of the field and refuse a blank one before the parser sees it.
 */
#include "classlib/io/ncolumns.h"

#include <cstdint>

#include "classlib/base/numparse.h"

std::string_view ColumnField(std::string_view line, int first, int width)
{
    if (first < 1 || width <= 0 || static_cast<size_t>(first) > line.size())
        return {};
    // Column 1 is index 0 and substr clips the width: on a 10-character line, first 9 and width 5
    // give two characters.
    return line.substr(static_cast<size_t>(first - 1), static_cast<size_t>(width));
}

std::string_view TrimBlanks(std::string_view text)
{
    const size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    const size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

bool ColumnReal(std::string_view field, double* value)
{
    std::string text(TrimBlanks(field));
    if (text.empty())
        return false;
    for (char& c : text)
        if (c == 'D' || c == 'd')
            c = 'E';
    return boParseDouble(text.c_str(), value);
}

bool ColumnInt(std::string_view field, int* value)
{
    const std::string text(TrimBlanks(field));
    int32_t v = 0;
    if (text.empty() || !boParseLong(text.c_str(), &v))
        return false;
    *value = v;
    return true;
}
