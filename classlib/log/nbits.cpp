/*
 * Extracts big-endian bit fields and splits text at a separator. The two nGet functions take an
 * absolute bit offset and share fieldBits, while the two nRead functions advance a cursor that the
 * caller keeps between calls. SearchLog needs SetText before NextField when enabled; both find
 * their place through skipFields.
 */
#include "classlib/log/nbits.h"

#include <cstdint>

#include "classlib/log/ndata.h"

namespace {
// The field's bits as the low `width` bits of a 64-bit word.
uint64_t fieldBits(const unsigned char* data, unsigned offset, int width)
{
    // For offset 13 and width 6: first is 1, r is 5, two bytes are read, and extra is 16 - 5 - 6 =
    // 5 bits to shift out on the right.
    unsigned first = offset / 8;
    unsigned r = offset % 8;
    unsigned nbytes = (r + static_cast<unsigned>(width) + 7) / 8;
    uint64_t word = 0;
    for (unsigned i = 0; i < nbytes; ++i)
        word = (word << 8) | data[first + i];
    unsigned extra = nbytes * 8 - r - static_cast<unsigned>(width);
    word >>= extra;
    return width == 64 ? word : (word & ((uint64_t{1} << width) - 1));
}
}  // namespace

unsigned nGetBitsMsb(const unsigned char* data, unsigned offset, int width)
{
    if (width < 1 || width > 32)
        return 0;
    return static_cast<unsigned>(fieldBits(data, offset, width));
}

int nGetSignedBitsMsb(const unsigned char* data, unsigned offset, int width)
{
    if (width < 1 || width > 32)
        return 0;
    uint64_t v = fieldBits(data, offset, width);
    // A set top bit means negative: 1101 in width 4 is 13, and 13 - 16 = -3. The 64-bit arithmetic
    // leaves room for 2^32 at width 32.
    if (v & (uint64_t{1} << (width - 1)))
        return static_cast<int>(static_cast<int64_t>(v) - (int64_t{1} << width));
    return static_cast<int>(v);
}

unsigned nReadBitsMsb(nBitCursor& cursor, int n)
{
    unsigned value = 0;
    for (int k = 0; k < n; ++k) {
        --cursor.bitsLeft;
        value = (value << 1) | ((*cursor.byte >> cursor.bitsLeft) & 1u);
        // Steps on as soon as a byte is used up, without reading the next, so the cursor may end
        // one past the data.
        if (cursor.bitsLeft == 0) {
            ++cursor.byte;
            cursor.bitsLeft = 8;
        }
    }
    return value;
}

int nReadSignedBitsMsb(nBitCursor& cursor, int n)
{
    // Kept apart because the shift by n - 1 below would be undefined for n above 32.
    if (n >= 32)
        return static_cast<int>(nReadBitsMsb(cursor, n));
    if (n < 1)
        return 0;
    unsigned v = nReadBitsMsb(cursor, n);
    if (v & (1u << (n - 1)))
        return static_cast<int>(static_cast<int64_t>(v) - (int64_t{1} << n));
    return static_cast<int>(v);
}

SearchLog::SearchLog(int skip, int fieldsPerStep, char separator, int enabled, int nullAtEnd)
    : nullAtEnd_(nullAtEnd), enabled_(enabled), separator_(separator), skip_(skip),
      fieldsPerStep_(fieldsPerStep)
{
}

// Position after k fields from `from`. Beyond the end of the text each field
// moves one position further; nothing is read there.
size_t SearchLog::skipFields(size_t from, int k) const
{
    size_t p = from;
    for (int i = 0; i < k; ++i) {
        if (p > text_.size()) {
            ++p;  // beyond the end: one character further per field
            continue;
        }
        // A position equal to the size still counts as an empty last field. For "a,b" one field
        // leads to 2, two to 4 and three to 5.
        size_t sep = text_.find(separator_, p);
        if (sep == std::string::npos) {
            p = text_.size() + 1;
            continue;
        }
        p = sep + 1;
    }
    return p;
}

void SearchLog::SetText(const char* text)
{
    text_ = text ? text : "";
    hasText_ = true;
    cursor_ = skipFields(0, skip_);
}

const char* SearchLog::NextField()
{
    field_.clear();
    // A disabled search gives empty fields without moving, even before any text is set.
    if (!enabled_)
        return field_.c_str();
    if (!hasText_)
        throw nSearchExcept("can't search from null pointer");
    size_t end = skipFields(cursor_, fieldsPerStep_);
    if (end == cursor_) {
        if (nullAtEnd_)
            return nullptr;
        throw nSearchExcept("no data block");
    }
    if (cursor_ < text_.size()) {
        // Steps of several fields keep the separators between them: "a,b,c" by twos gives "a,b",
        // then "c".
        size_t stop = end - 1;  // the separator or the end of the text
        if (stop > text_.size())
            stop = text_.size();
        field_.assign(text_, cursor_, stop - cursor_);
    }
    cursor_ = end;
    return field_.c_str();
}
