#pragma once
// Reads the comma-separated numbers of a text log without the C library's
// scanf, so that the result never depends on the process locale. Each call
// consumes what it converted and returns false, consuming nothing, when the
// text there does not convert.

#include <string_view>

class VTextScanner {
public:
    explicit VTextScanner(std::string_view text) : text_(text) {}

    // Exactly these characters.
    bool Literal(std::string_view literal);
    // Optional blanks, optional sign, decimal digits.
    bool Long(long& value);
    // Optional blanks, optional '+', decimal digits (no sign).
    bool Unsigned(unsigned long& value);
    // Optional blanks, a decimal floating-point number.
    bool Double(double& value);
    // Exactly count characters, whatever they are.
    bool Chars(std::string_view& out, size_t count);
    // Moves just past the next occurrence of c; false when there is none.
    bool SkipPast(char c);

    std::string_view Rest() const { return text_.substr(pos_); }
    size_t Position() const { return pos_; }

private:
    size_t SkipBlanks() const;

    std::string_view text_;
    size_t pos_ = 0;
};
