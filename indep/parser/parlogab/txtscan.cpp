#include "indep/parser/parlogab/txtscan.h"

#include <charconv>

namespace {
bool boBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

size_t VTextScanner::SkipBlanks() const {
    size_t at = pos_;
    while (at < text_.size() && boBlank(text_[at]))
        ++at;
    return at;
}

bool VTextScanner::Literal(std::string_view literal) {
    if (text_.substr(pos_, literal.size()) != literal)
        return false;
    pos_ += literal.size();
    return true;
}

template <class T, class... Format>
bool VTextScanner::Number(T& value, Format... format) {
    const char* first = text_.data() + SkipBlanks();
    const char* last = text_.data() + text_.size();
    if (first < last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value, format...);
    if (ec != std::errc())
        return false;
    pos_ = static_cast<size_t>(end - text_.data());
    return true;
}

bool VTextScanner::Long(long& value) {
    return Number(value);
}

bool VTextScanner::Unsigned(unsigned long& value) {
    return Number(value);
}

bool VTextScanner::Double(double& value) {
    return Number(value, std::chars_format::general);
}

bool VTextScanner::Chars(std::string_view& out, size_t count) {
    if (text_.size() - pos_ < count)
        return false;
    out = text_.substr(pos_, count);
    pos_ += count;
    return true;
}

bool VTextScanner::SkipPast(char c) {
    const size_t at = text_.find(c, pos_);
    if (at == std::string_view::npos)
        return false;
    pos_ = at + 1;
    return true;
}
