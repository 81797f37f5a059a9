/*
 * Walks a view of text with one offset, pos_, which moves only when a match or conversion
 * succeeds. Long and Double hand the rest of the text to the project's number readers, whose null
 * result means no number, and Unsigned builds on Long. The text is not copied, so it must outlive
 * the scanner and any view taken from it.
 */
#include "indep/parser/parlogab/txtscan.h"

#include "classlib/base/numparse.h"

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
    // substr stops at the end of the text, so a literal longer than the rest compares unequal.
    if (text_.substr(pos_, literal.size()) != literal)
        return false;
    pos_ += literal.size();
    return true;
}

// Numbers are read as the project reads them everywhere; a reader's field
// is a number only when it fits, so a real out of range is refused here.
bool VTextScanner::Long(long& value) {
    const char* end = pScanInt(text_.data() + pos_, text_.data() + text_.size(), value);
    if (!end)
        return false;
    pos_ = static_cast<size_t>(end - text_.data());
    return true;
}

bool VTextScanner::Unsigned(unsigned long& value) {
    const size_t at = SkipBlanks();
    // Refused before converting, because "-0" would convert to 0 and get past the test for v < 0.
    if (at < text_.size() && text_[at] == '-')
        return false;
    long v = 0;
    const size_t before = pos_;
    if (!Long(v))
        return false;
    if (v < 0) {
        pos_ = before;
        return false;
    }
    value = static_cast<unsigned long>(v);
    return true;
}

bool VTextScanner::Double(double& value) {
    bool rangeError = false;
    double v = 0;
    const char* end = pScanDouble(text_.data() + pos_, text_.data() + text_.size(), v, &rangeError);
    if (!end || rangeError)
        return false;
    value = v;
    pos_ = static_cast<size_t>(end - text_.data());
    return true;
}

bool VTextScanner::Chars(std::string_view& out, size_t count) {
    // Written as a subtraction because pos_ + count could wrap for a huge count.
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
