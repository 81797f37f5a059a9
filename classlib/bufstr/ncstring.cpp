/*
 * Reads a text piece by piece and returns each piece either in a caller's NCString or as a pointer
 * into one result buffer. NextField cuts at separators, so SetSeparators must come first;
 * NextQuotedField leaves the decoding to UnquoteText. Both advance position_, which Rest also
 * reads, so calls can be mixed and go on where the last one stopped. Assigning a new text sends
 * the position back to 0 and frees the result buffer, which ends the life of pointers handed out
 * before.
 */
#include "classlib/bufstr/ncstring.h"

#include <cstring>

NCString& NCString::operator=(const NCString& other)
{
    if (this != &other) {
        NString::operator=(other);
        resetParse();
    }
    return *this;
}

NCString& NCString::operator=(const NString& other)
{
    if (this != &other) {
        NString::operator=(other);
        resetParse();
    }
    return *this;
}

NCString& NCString::operator=(const char* text)
{
    NString::operator=(text);
    resetParse();
    return *this;
}

NCString& NCString::Clear()
{
    // Unlike an assignment this leaves result_ alone, so a pointer handed out earlier can still be
    // read.
    NString::Clear();
    position_ = 0;
    return *this;
}

void NCString::resetParse()
{
    result_.reset();
    position_ = 0;
}

char* NCString::newResult(size_t size)
{
    result_ = std::make_unique<char[]>(size);
    return result_.get();
}

void NCString::SetSeparators(const char* separators, int position, int mode)
{
    if (separators == nullptr)
        NC_THROW(NXString, NXString::kNullText);
    if (position < 0)
        NC_THROW(NXString, NXString::kBeyondLimit);
    // The position is not compared with the text: one past its end is accepted, and the field
    // readers then report that no field is left.
    separators_ = separators;
    position_ = position;
    mode_ = mode;
}

bool NCString::isSeparator(char c) const
{
    return c != '\0' && std::memchr(separators_.Chars(), c, separators_.Length()) != nullptr;
}

bool NCString::NextField(NCString& out, bool mustExist)
{
    out.Clear();
    if (separators_.IsEmpty())
        NC_THROW(NXString, NXString::kNoFieldSeparators);
    const int len = Length();
    const char* text = Chars();
    // With "a,b," and a comma, "a" moves the position to 2 and "b" to 4, the length. The next call
    // yields the empty last field and steps to 5, so that the call after it finds nothing.
    if (position_ >= len) {
        // A text that ends with a separator has one last, empty field.
        if (len > 0 && position_ == len && isSeparator(text[len - 1])) {
            ++position_;
            return true;
        }
        if (mustExist)
            NC_THROW_MSG(NXSearchString, NXString::kNotEnoughFields, "not enough fields");
        return false;
    }
    int pos = position_;
    if (mode_ == kSkipSeparatorRuns)
        while (pos < len && isSeparator(text[pos]))
            ++pos;
    const int start = pos;
    while (pos < len && !isSeparator(text[pos]))
        ++pos;
    out.Assign(text + start, pos - start);
    position_ = pos + 1;  // past the separator, or one past the end
    return true;
}

const char* NCString::NextField(bool mustExist)
{
    NCString field;
    if (!NextField(field, mustExist))
        return nullptr;
    char* r = newResult(static_cast<size_t>(field.Length()) + 1);
    std::memcpy(r, field.Chars(), static_cast<size_t>(field.Length()) + 1);
    return r;
}

const char* NCString::NextQuotedField(bool mustExist, bool escapes)
{
    const int len = Length();
    char* r = newResult(static_cast<size_t>(len) + 1);
    if (position_ >= len) {
        if (mustExist)
            NC_THROW_MSG(NXSearchString, NXString::kNotEnoughFields, "not enough fields");
        return nullptr;
    }
    try {
        // If UnquoteText throws, the addition does not happen and the position still points at the
        // field that could not be read.
        position_ += UnquoteText(Chars(position_), r, true, escapes);
    } catch (const NXString&) {
        if (mustExist)
            throw;
        return nullptr;
    }
    return r;
}

bool NCString::NextQuotedField(NCString& out, bool mustExist, bool escapes)
{
    const char* field = NextQuotedField(mustExist, escapes);
    if (field == nullptr)
        return false;
    out = field;
    return true;
}

NCString NCString::Rest()
{
    const int len = Length();
    // After the last field the position may be one past the end, which Chars would refuse.
    if (position_ > len)
        position_ = len;
    NCString rest(Chars(position_));
    position_ = len;
    return rest;
}

const char* NCString::Mid(int position, int count)
{
    const NString part(*this, position, count);  // checks position and count
    char* r = newResult(static_cast<size_t>(part.Length()) + 1);
    std::memcpy(r, part.Chars(), static_cast<size_t>(part.Length()) + 1);
    return r;
}

NCString& NCString::RemoveEnds()
{
    const int len = Length();
    if (len == 0)
        NC_THROW(NXString, NXString::kBeyondLimit);
    // "(ab)" has length 4, so 2 characters from position 1 remain: "ab". A single character leaves
    // an empty text.
    const NString inner(*this, 1, len >= 2 ? len - 2 : 0);
    return *this = inner;
}

const char* NCString::Unescape()
{
    char* r = newResult(static_cast<size_t>(Length()) + 1);
    UnquoteText(Chars(), r, false, true);
    return r;
}

const char* NCString::UnescapeHex()
{
    char* r = newResult(static_cast<size_t>(Length()) + 1);
    UnescapeHexText(Chars(), r);
    return r;
}
