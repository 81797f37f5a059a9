#pragma once
// Exceptions of the class library's strings.

#include "classlib/base/ncexception.h"

class NXString : public NCException {
public:
    enum : int {
        kCountIsAll = 100,        // a count or resulting length of -1
        kBeyondLimit = 101,       // a position or count beyond its limit
        kNullText = 102,          // a null text pointer
        kNoSeparators = 103,      // Token with empty separators
        kStreamFailed = 104,      // extraction from a failed stream
        kFormatFailed = 105,      // formatting failed even with the largest buffer
        kFormatTooLong = 106,     // formatted text longer than its buffer
        kBadStream = 107,         // ReadLine on a bad stream
        kNoFieldSeparators = 108, // NextField with empty separators
        kNotEnoughFields = 109,   // NXSearchString: no field left
        kBadEscape = 110,         // NXSearchString: an invalid escape sequence
        kBadQuoting = 111,        // text before the opening quote, or no closing quote
    };
    using NCException::NCException;
};

class NXSearchString : public NXString {
public:
    using NXString::NXString;
};
