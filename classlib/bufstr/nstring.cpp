/*
 * Keeps a text in one zero-filled buffer together with a cached length and a planned capacity.
 * Whole new texts go in through replace and additions through appendBytes; capacityFor sets the
 * capacity for both and mustReallocate decides whether the present buffer can stay. Searching,
 * comparing and trimming work on a view of that buffer, while the formatters and scanners pass
 * through the locale helpers. Positions run from 0 up to and including the length, and bad
 * arguments are reported by throwing NXString.
 */
#include "classlib/bufstr/nstring.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/base/clocale.h"
#include "platform/os/hexdigits.h"

// One switch for the whole program: it changes how == and CompareAt treat ASCII letters in all
// strings at once.
bool NString::CaseSensitive = true;

namespace {

// Longest text a string holds, so that capacities stay within 32 bits.
constexpr int64_t kMaxLength = INT32_MAX - 2 * NString::kCapacityStep;
// Longest result of Format, not counting the NUL.
constexpr int kFormatLimit = 8191;

void checkText(const char* text)
{
    if (text == nullptr)
        NC_THROW(NXString, NXString::kNullText);
}

// The limit itself is allowed, so the position just behind the last character is valid and reads
// as the NUL.
void checkPosition(int64_t position, int64_t limit)
{
    if (position < 0 || position > limit)
        NC_THROW(NXString, NXString::kBeyondLimit);
}

// Count `count` (-1 for all) cut to `available`.
int32_t cutCount(int count, int32_t available)
{
    if (count == -1)
        return available;
    // Only -1 has a meaning among the negative counts; the others are errors.
    if (count < 0)
        NC_THROW(NXString, NXString::kBeyondLimit);
    return std::min(count, available);
}

// Length of at most `count` (-1: all) characters of a text that may end sooner.
int32_t textLength(const char* text, int count)
{
    checkText(text);
    // For a count of -1 the search may go one character past kMaxLength, which is enough to detect
    // a text that is too long without measuring the rest of it. cutCount is called here just to
    // refuse other negative counts.
    const int64_t limit = count == -1 ? kMaxLength + 1 : cutCount(count, INT32_MAX);
    const size_t n = strnlen(text, static_cast<size_t>(limit));
    if (static_cast<int64_t>(n) > kMaxLength)
        NC_THROW(NXString, NXString::kCountIsAll);
    return static_cast<int32_t>(n);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text readers pass every byte of their input through these: a look-up
// costs less than a chain of comparisons.
constexpr std::array<bool, 256> kWhite = [] {
    std::array<bool, 256> white{};
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        white[static_cast<unsigned char>(c)] = true;
    return white;
}();
constexpr std::array<char, 256> kUpper = [] {
    std::array<char, 256> upper{};
    for (int c = 0; c < 256; ++c)
        upper[static_cast<size_t>(c)] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return upper;
}();

// Works on ASCII letters alone, whatever the locale. The cast keeps bytes from 0x80 up from
// becoming negative indexes.
char upperAscii(char c) { return kUpper[static_cast<unsigned char>(c)]; }

// Both sides must hold n readable characters; callers check the lengths first.
bool sameChars(const char* a, const char* b, size_t n)
{
    if (NString::CaseSensitive)
        return std::memcmp(a, b, n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

std::string_view view(const NString& s) { return {s.Chars(), static_cast<size_t>(s.Length())}; }

// An empty string has no buffer until it is written to (WritePtr, operator[])
// or grows; until then it reads as this: its NUL and the zeros up to its
// capacity, as in a fresh buffer.
constexpr char kUnbufferedText[NString::kMinCapacity + 1] = {};

}  // namespace

bool NString::IsWhite(char c) { return kWhite[static_cast<unsigned char>(c)]; }

bool NString::IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Rounds up to kMinCapacity plus a whole number of steps: one character above kMinCapacity gives
// (1 + kCapacityStep - 1) / kCapacityStep = 1 step. The NUL is not counted; the allocation adds
// it.
int32_t NString::capacityFor(int64_t n)
{
    if (n > kMaxLength)
        NC_THROW(NXString, NXString::kCountIsAll);
    if (n <= kMinCapacity)
        return kMinCapacity;
    const int64_t steps = (n - kMinCapacity + kCapacityStep - 1) / kCapacityStep;
    return static_cast<int32_t>(kMinCapacity + kCapacityStep * steps);
}

NString::NString() { replace("", 0); }

NString::NString(const char* text, int count)
{
    replace(text, textLength(text, count));
}

NString::NString(const char* text, char terminator)
{
    // The search below needs a real text, so null is refused before it. Without the terminator in
    // the text, the whole text is taken.
    checkText(text);
    const char* end = std::strchr(text, terminator);
    replace(text, static_cast<int32_t>(end ? end - text : std::strlen(text)));
}

NString::NString(const NString& other, int position, int count)
{
    const int32_t len = other.Length();
    checkPosition(position, len);
    replace(other.Chars(position), cutCount(count, len - position));
}

NString::NString(int count, char c)
{
    if (count == -1)
        NC_THROW(NXString, NXString::kCountIsAll);
    checkPosition(count, kMaxLength);
    replace("", 0);
    Append(count, c);
}

NString::NString(char c) { replace(&c, 1); }

NString::~NString() = default;

// Says whether the buffer is absent, too small or more than four times too large. With 1000 bytes
// allocated, a capacity of 249 needs 250, and 250 * 4 is not below 1000, so the buffer stays; a
// capacity of 248 replaces it.
bool NString::mustReallocate(int32_t capacity) const
{
    const int64_t needed = static_cast<int64_t>(capacity) + 1;
    // A buffer far larger than the text is given back.
    return !text_ || needed > allocated_ || needed * 4 < allocated_;
}

// Moves to a new buffer holding the first n characters of src. The length is left to the caller.
// capacity_ records what was asked for, while allocated_ may be larger: growing from 101 bytes to
// a capacity of 150 allocates 202, and later growth can use the spare part without copying.
void NString::reallocate(int32_t capacity, const char* src, int32_t n)
{
    int64_t size = static_cast<int64_t>(capacity) + 1;
    // Growing doubles the buffer, so that appending piece by piece copies
    // the text a few times rather than once per capacity step.
    if (text_ && size > allocated_)
        size = std::max(size, std::min<int64_t>(2 * allocated_, INT32_MAX));
    // make_unique zeroes the array, so the text is terminated without writing a NUL.
    auto buffer = std::make_unique<char[]>(static_cast<size_t>(size));
    if (n > 0)
        std::memcpy(buffer.get(), src, static_cast<size_t>(n));
    text_ = std::move(buffer);  // src may lie in the old buffer: freed only now
    allocated_ = size;
    capacity_ = capacity;
}

// Makes the n characters at src the whole text. src may point into this string's own buffer, which
// Trim and CompactBlanks rely on: the copy is made before the old buffer is freed, or with memmove
// when the buffer stays.
void NString::replace(const char* src, int32_t n)
{
    const int32_t capacity = capacityFor(n);
    if (n == 0 && mustReallocate(capacity)) {
        // Most strings made empty stay so: the buffer waits for a first write.
        text_.reset();
        allocated_ = 0;
        capacity_ = capacity;
    } else if (mustReallocate(capacity)) {
        reallocate(capacity, src, n);
    } else {
        // The buffer is kept, left as a new one would be.
        std::memmove(text_.get(), src, static_cast<size_t>(n));  // src may lie in it
        // The extra byte is the terminating NUL at index capacity.
        std::memset(text_.get() + n, 0, static_cast<size_t>(capacity - n) + 1);
        capacity_ = capacity;
    }
    length_ = n;
}

// Makes room for n characters and keeps the present text. Afterwards a buffer exists, even if the
// string was empty and had none.
void NString::reserve(int32_t n)
{
    if (n <= capacity_ && text_)
        return;
    const int32_t len = Length();
    const int32_t capacity = capacityFor(n);
    if (mustReallocate(capacity)) {
        // Without a buffer the length is 0, so the null source is not read.
        reallocate(capacity, text_.get(), len);
        return;
    }
    // What lay past the text goes, as in a new buffer.
    std::memset(text_.get() + len, 0, static_cast<size_t>(capacity - len) + 1);
    capacity_ = capacity;
}

// Adds n characters behind the text. The total is computed in 64 bits, so that the check against
// kMaxLength comes before a sum could overflow.
void NString::appendBytes(const char* src, int32_t n)
{
    if (n == 0)
        return;
    const int32_t len = Length();
    const int64_t total = static_cast<int64_t>(len) + n;
    if (total > kMaxLength)
        NC_THROW(NXString, NXString::kCountIsAll);
    std::string copy;
    // reserve may free or clear the memory that src points to, so a piece of this string's own
    // buffer is copied aside first.
    if (text_ && src >= text_.get() && src <= text_.get() + capacity_) {  // appending from itself
        copy.assign(src, static_cast<size_t>(n));
        src = copy.data();
    }
    reserve(static_cast<int32_t>(total));
    std::memcpy(text_.get() + len, src, static_cast<size_t>(n));
    // Bytes behind the text need not be zero: after "ab", NUL, "cd" was written through WritePtr,
    // the length is 2, and adding "x" without this NUL would leave "abxcd".
    text_[static_cast<size_t>(total)] = '\0';
    length_ = static_cast<int32_t>(total);
}

NString& NString::operator=(const NString& other)
{
    if (this != &other)
        replace(other.Chars(), other.Length());
    return *this;
}

NString& NString::operator=(const char* text) { return Assign(text); }

NString& NString::Assign(const char* text, int count)
{
    replace(text, textLength(text, count));
    return *this;
}

NString& NString::Assign(const NString& other, int position, int count)
{
    const int32_t len = other.Length();
    checkPosition(position, len);
    replace(other.Chars(position), cutCount(count, len - position));
    return *this;
}

NString& NString::Assign(int count, char c)
{
    if (count == -1)
        NC_THROW(NXString, NXString::kCountIsAll);
    checkPosition(count, kMaxLength);
    // Goes through a temporary text so that replace can handle the fill like any other source.
    std::string fill(static_cast<size_t>(count), c);
    replace(fill.data(), count);
    return *this;
}

NString& NString::Append(const NString& other, int position, int count)
{
    const int32_t len = other.Length();
    checkPosition(position, len);
    appendBytes(other.Chars(position), cutCount(count, len - position));
    return *this;
}

NString& NString::Append(const char* text, int count)
{
    appendBytes(text, textLength(text, count));
    return *this;
}

NString& NString::Append(int count, char c)
{
    if (count == 0)
        return *this;
    if (static_cast<int64_t>(Length()) + count == -1)
        NC_THROW(NXString, NXString::kCountIsAll);
    checkPosition(count, kMaxLength);
    std::string fill(static_cast<size_t>(count), c);
    appendBytes(fill.data(), count);
    return *this;
}

// Appends text with quotation marks and non-printable bytes written as escapes: a tab becomes the
// two characters \t, and bytes without a short form become \x and hex digits. Here a count of 0,
// not -1, means up to the NUL. A positive count is taken literally, so text must hold that many
// bytes.
NString& NString::AppendEscaped(const char* text, int count)
{
    checkText(text);
    if (count < 0)
        NC_THROW(NXString, NXString::kBeyondLimit);
    const size_t n = count == 0 ? std::strlen(text) : static_cast<size_t>(count);
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool printable = b >= 0x20 && b < 0x7F;  // letters, digits, punctuation, blank
        if (printable && b != '"') {
            out += static_cast<char>(b);
            continue;
        }
        switch (b) {
        case 7: out += "\\a"; break;
        case 8: out += "\\b"; break;
        case 9: out += "\\t"; break;
        case 10: out += "\\n"; break;
        case 11: out += "\\v"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        case '"': out += "\\\""; break;
        default: {
            out += "\\x";
            os::AppendHexByte(out, b);
        }
        }
    }
    // The escaped text was built apart, so text may point into this string.
    appendBytes(out.data(), static_cast<int32_t>(out.size()));
    return *this;
}

// A stored length of 0 means empty or not yet known, so the buffer is measured again in that case.
// The search stops at capacity_, which bounds it even if a writer left no NUL earlier.
int NString::Length() const
{
    if (length_ == 0 && text_)
        length_ = static_cast<int32_t>(strnlen(text_.get(), static_cast<size_t>(capacity_)));
    return length_;
}

// Writing a NUL inside a non-empty text does not shorten it, because the cached length stays;
// WritePtr is the way to have it measured again.
char& NString::operator[](int position)
{
    checkPosition(position, Length());
    if (!text_)
        reallocate(capacity_, nullptr, 0);
    return text_[static_cast<size_t>(position)];
}

const char& NString::operator[](int position) const { return Chars(position)[0]; }

const char* NString::Chars(int position) const
{
    checkPosition(position, Length());
    return (text_ ? text_.get() : kUnbufferedText) + position;
}

// Gives direct access for writing. The writer has capacity_ characters from the start of the text,
// not from position, and ends a shorter text with a NUL.
char* NString::WritePtr(int position)
{
    checkPosition(position, Length());
    if (!text_)
        reallocate(capacity_, nullptr, 0);
    // Forces the next Length to measure what was written. Once it has found a non-empty text the
    // result is cached again, so a later round of writing needs a new call of WritePtr.
    length_ = 0;
    return text_.get() + position;
}

NString& NString::Clear()
{
    replace("", 0);
    return *this;
}

// Cuts the text or pads it with blanks: "abc" becomes "ab" for 2 and "abc" with two blanks for 5.
NString& NString::Resize(int n)
{
    if (n == -1)
        NC_THROW(NXString, NXString::kCountIsAll);
    checkPosition(n, kMaxLength);
    std::string text(view(*this).substr(0, static_cast<size_t>(n)));
    text.resize(static_cast<size_t>(n), ' ');
    replace(text.data(), n);
    return *this;
}

int NString::Find(const char* text, int position) const
{
    checkText(text);
    const std::string_view s = view(*this);
    // A position outside the text means not found here, whereas FindChar throws for it.
    if (position < 0 || static_cast<size_t>(position) > s.size())
        return -1;
    const size_t at = s.find(text, static_cast<size_t>(position));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int NString::FindChar(char c, int position) const
{
    const std::string_view s = view(*this);
    checkPosition(position, static_cast<int64_t>(s.size()));
    const size_t at = s.find(c, static_cast<size_t>(position));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Compares the first count characters of text, or the whole of it when count is 0 or less, with
// this string at position. A count longer than text throws.
bool NString::CompareAt(const char* text, int position, int count) const
{
    checkText(text);
    const int32_t len = Length();
    const auto textLength = static_cast<int64_t>(std::strlen(text));
    checkPosition(position, len);
    if (count > textLength)
        NC_THROW(NXString, NXString::kBeyondLimit);
    // An empty text matches an empty string and nothing else, so it is not found inside a longer
    // one.
    if (len == 0 || textLength == 0)
        return len == 0 && textLength == 0;
    const int64_t n = count <= 0 ? textLength : count;
    // Text reaching past the end is no match: two characters at position 5 of a string of 6 would
    // need 7.
    if (position + n > len)
        return false;
    return sameChars(Chars(position), text, static_cast<size_t>(n));
}

// Formats into a separate buffer and takes over the result at the end, so arguments may point into
// this string and a failure leaves its text as it was.
int NString::formatV(const char* format, va_list args)
{
    checkText(format);
    const auto formatLength = static_cast<int64_t>(std::strlen(format));
    const int64_t percents = std::count(format, format + formatLength, '%');
    // A first guess of 256 characters for each percent sign: "%d:%d" has length 5 and two of them,
    // giving 5 + 512 = 517.
    const int64_t size = std::min<int64_t>(formatLength + 256 * percents, kFormatLimit);
    std::vector<char> buffer(static_cast<size_t>(kFormatLimit) + 1);
    va_list again;
    // The first attempt uses up args, so the second one needs its own copy.
    va_copy(again, args);
    int result = iFormatC(buffer.data(), static_cast<size_t>(size) + 1, format, args);
    int64_t limit = size;
    // -1 leads to a second attempt with the full buffer; a second -1 is an error.
    if (result == -1) {
        result = iFormatC(buffer.data(), buffer.size(), format, again);
        limit = kFormatLimit;
    }
    va_end(again);
    if (result == -1)
        NC_THROW(NXString, NXString::kFormatFailed);
    if (result > limit)
        NC_THROW(NXString, NXString::kFormatTooLong);
    replace(buffer.data(), result);
    return result;
}

int NString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // va_end has to run in the function that called va_start, also when formatV throws.
    try {
        const int n = formatV(format, args);
        va_end(args);
        return n;
    } catch (...) {
        va_end(args);
        throw;
    }
}

int NString::scanV(const char* format, va_list args) const
{
    checkText(format);
    const int n = iScanC(Chars(), format, args);
    // A negative result, as scanf gives at the end of its input, counts as no fields read.
    return n < 0 ? 0 : n;
}

int NString::Scan(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    try {
        const int n = scanV(format, args);
        va_end(args);
        return n;
    } catch (...) {
        va_end(args);
        throw;
    }
}

NString& NString::ToUpper()
{
    // Without a buffer the string is empty and there is nothing to change. The conversion keeps
    // the length, so the cached one stays valid.
    if (text_)
        std::transform(text_.get(), text_.get() + Length(), text_.get(), upperAscii);
    return *this;
}

NString& NString::ToLower()
{
    if (text_)
        std::transform(text_.get(), text_.get() + Length(), text_.get(), lowerAscii);
    return *this;
}

NString& NString::Trim()
{
    std::string_view s = view(*this);
    while (!s.empty() && IsWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back()))
        s.remove_suffix(1);
    // The view points into this string's own buffer, which replace allows. A text of white
    // characters alone ends up empty.
    replace(s.data(), static_cast<int32_t>(s.size()));
    return *this;
}

// Turns each run of white characters into one blank, including runs at the two ends: "a", tab,
// blank, "b", blank becomes "a b" followed by a blank.
NString& NString::CompactBlanks()
{
    // In place: the text only gets shorter.
    char* const text = text_.get();
    const int32_t len = Length();
    int32_t out = 0;
    bool inRun = false;
    for (int32_t i = 0; i < len; ++i) {
        const char c = text[i];
        const bool white = IsWhite(c);
        if (!white || !inRun)
            text[out++] = white ? ' ' : c;
        inRun = white;
    }
    // Source and target are the same buffer here; the call sets the new length and clears what is
    // left behind it.
    replace(text, out);
    return *this;
}

NString& NString::Normalize()
{
    // CompactBlanks, Trim and ToUpper in one pass over the buffer: a blank
    // is written only between two words.
    char* const text = text_.get();
    const int32_t len = Length();
    int32_t out = 0;
    bool blank = false;
    for (int32_t i = 0; i < len; ++i) {
        const char c = text[i];
        if (IsWhite(c)) {
            // Only remembers the blank. Leading ones are dropped because nothing has been written
            // yet, and trailing ones because no word follows to write them out.
            blank = out > 0;
            continue;
        }
        if (blank)
            text[out++] = ' ';
        blank = false;
        // out cannot overtake i: the extra blank takes the place of at least one white character
        // already read.
        text[out++] = upperAscii(c);
    }
    replace(text, out);
    return *this;
}

NString NString::Reversed() const
{
    std::string r(view(*this));
    std::reverse(r.begin(), r.end());
    return NString(r.c_str(), static_cast<int>(r.size()));
}

bool NString::HasLetter() const
{
    const std::string_view s = view(*this);
    return std::any_of(s.begin(), s.end(), IsLetter);
}

// Runs a small state machine over the text: 0 leading blanks, 1 optional sign, 2 before the first
// digit, 3 digits, 4 behind the point, 5 trailing blanks. A change of state may leave pos alone,
// so the next state looks at the same character. "12abc" gives kInteger with end 2, and "-1.5e3"
// gives kReal with end 4, since exponents are not read.
int NString::ClassifyValue(int* end) const
{
    const std::string_view s = view(*this);
    const auto n = static_cast<int>(s.size());
    auto store = [end](int position) {
        if (end != nullptr)
            *end = position;
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    int pos = 0;
    int state = 0;
    while (pos < n) {
        const char c = s[static_cast<size_t>(pos)];
        switch (state) {
        case 0:
            if (IsWhite(c)) {
                ++pos;
            } else if (c == '"') {
                const size_t close = s.find('"', static_cast<size_t>(pos) + 1);
                // An unclosed quotation mark makes the rest text, with end at the length; a closed
                // one puts end behind the blanks that follow it.
                if (close == std::string_view::npos) {
                    store(n);
                    return kText;
                }
                pos = static_cast<int>(close) + 1;
                while (pos < n && IsWhite(s[static_cast<size_t>(pos)]))
                    ++pos;
                store(pos);
                return kQuoted;
            } else {
                state = 1;
            }
            break;
        case 1:
            if (c == '+' || c == '-')
                ++pos;
            state = 2;
            break;
        case 2:
        case 3:
            if (digit(c)) {
                ++pos;
                state = 3;
            } else if (IsWhite(c)) {
                state = 5;
            } else if (c == '.') {
                ++pos;
                state = 4;
            } else if (state == 3) {
                store(pos);
                return kInteger;
            } else {
                // This return leaves *end untouched, as does the one in state 5, so a caller
                // cannot rely on it for kText.
                return kText;
            }
            break;
        case 4:
            if (digit(c)) {
                ++pos;
            } else if (IsWhite(c)) {
                state = 5;
            } else {
                store(pos);
                return kReal;
            }
            break;
        default:  // 5: trailing blanks
            if (!IsWhite(c))
                return kText;
            ++pos;
            break;
        }
    }
    store(pos);
    if (pos == 0)
        return kEmpty;
    return (state == 4 || state == 5) ? kReal : kInteger;
}

// Reads up to maximum - 1 characters and drops the delimiter. With a maximum of 4, the line
// "abcdef" comes as "abc" and then, from the next call, "def".
bool NString::ReadLine(std::istream& in, int maximum, char delimiter)
{
    if (maximum < 1)
        NC_THROW(NXString, NXString::kBeyondLimit);
    std::vector<char> buffer(static_cast<size_t>(maximum), '\0');
    in.getline(buffer.data(), maximum, delimiter);
    bool result = true;
    if (in.fail()) {
        if (in.bad())
            NC_THROW(NXString, NXString::kBadStream);
        result = false;
        if (!in.eof()) {  // a line longer than maximum - 1: keep what fitted
            // getline marks an overlong line as a failure; without clearing that, the rest of the
            // line could not be read.
            in.clear();
            result = true;
        }
    }
    const auto n = static_cast<int32_t>(strnlen(buffer.data(), buffer.size()));
    // An empty line gives false too, and the previous text stays.
    if (n == 0)
        return false;
    replace(buffer.data(), n);
    return result;
}

// Returns the token with the given index, counted from 0. Runs of separators act as one: token 1
// of "a,,b" is "b", unlike NCString::NextField, which by default reports the empty field between.
// A negative index or one past the last token gives an empty string.
NString Token(const NString& text, int index, const NString& separators)
{
    if (separators.IsEmpty())
        NC_THROW(NXString, NXString::kNoSeparators);
    const std::string_view s = view(text);
    const std::string_view seps = view(separators);
    size_t at = 0;
    for (int i = 0;; ++i) {
        at = s.find_first_not_of(seps, at);
        if (at == std::string_view::npos || index < 0)
            return NString();
        // The last token has no separator behind it; find_first_of then returns npos, which min
        // turns into the length.
        const size_t stop = std::min(s.find_first_of(seps, at), s.size());
        if (i == index)
            return NString(s.data() + at, static_cast<int>(stop - at));
        at = stop;
    }
}

bool operator==(const NString& a, const NString& b)
{
    const int n = a.Length();
    // Comparing the lengths first keeps sameChars within both texts.
    return n == b.Length() && (n == 0 || sameChars(a.Chars(), b.Chars(), static_cast<size_t>(n)));
}

bool operator==(const NString& a, const char* b)
{
    // A null text throws here, while the ordering operators below answer false for it.
    checkText(b);
    const size_t n = static_cast<size_t>(a.Length());
    return n == std::strlen(b) && (n == 0 || sameChars(a.Chars(), b, n));
}

// Defines one ordering operator for its three operand pairs. The comparison is by bytes and does
// not consult CaseSensitive.
#define NSTRING_ORDER(op)                                                                  \
    bool operator op(const NString& a, const NString& b)                                   \
    {                                                                                      \
        return view(a).compare(view(b)) op 0;                                              \
    }                                                                                      \
    bool operator op(const NString& a, const char* b)                                      \
    {                                                                                      \
        return b != nullptr && view(a).compare(std::string_view(b)) op 0;                  \
    }                                                                                      \
    bool operator op(const char* a, const NString& b)                                      \
    {                                                                                      \
        return a != nullptr && std::string_view(a).compare(view(b)) op 0;                  \
    }
NSTRING_ORDER(<)
NSTRING_ORDER(>)
NSTRING_ORDER(<=)
NSTRING_ORDER(>=)
#undef NSTRING_ORDER

NString operator+(const NString& a, const NString& b) { return NString(a).Append(b); }
NString operator+(const NString& a, const char* b) { return NString(a).Append(b); }
NString operator+(const char* a, const NString& b) { return NString(a).Append(b); }
NString operator+(const NString& a, char b) { return NString(a).Append(b); }
NString operator+(char a, const NString& b) { return NString(a).Append(b); }

// An empty string is written as a single NUL byte. A stream that is not good is left alone.
std::ostream& operator<<(std::ostream& out, const NString& s)
{
    if (out.good()) {
        if (s.IsEmpty())
            out.put('\0');
        else
            out.write(s.Chars(), s.Length());
    }
    return out;
}

// Appends the next word to s rather than replacing its text: "ab" with the input "cd ef" becomes
// "abcd". If no word can be read it throws, and s is unchanged.
std::istream& operator>>(std::istream& in, NString& s)
{
    std::string word;
    if (!(in >> word))
        NC_THROW(NXString, NXString::kStreamFailed);
    s.Append(word.c_str(), static_cast<int>(word.size()));
    return in;
}
