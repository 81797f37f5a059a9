#pragma once
// The class library's string: a counted, growable, NUL-terminated byte string
// with checked positions. Positions and counts are 32-bit; a count of -1 means
// "all", and a position equal to the length designates the terminating NUL.
// Every failure throws NXString and leaves the string unchanged.

#include <concepts>
#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <memory>

#include "classlib/bufstr/nxstring.h"

class NString {
public:
    // While false, ==, != and CompareAt ignore the case of ASCII letters.
    static bool CaseSensitive;

    static constexpr int32_t kMinCapacity = 31;
    static constexpr int32_t kCapacityStep = 128;

    // What ClassifyValue finds in the text.
    enum ValueKind : int { kEmpty = 0, kText = 1, kQuoted = 2, kInteger = 3, kReal = 4 };

    NString();
    NString(const char* text, int count = -1);
    NString(const char* text, char terminator);
    NString(const NString& other, int position = 0, int count = -1);
    NString(int count, char c);
    explicit NString(char c);
    virtual ~NString();

    NString& operator=(const NString& other);
    NString& operator=(const char* text);
    NString& Assign(const char* text, int count = -1);
    NString& Assign(const NString& other, int position = 0, int count = -1);
    NString& Assign(int count, char c);

    NString& Append(const NString& other, int position = 0, int count = -1);
    NString& Append(const char* text, int count = -1);
    NString& Append(int count, char c);
    NString& Append(char c) { return Append(1, c); }
    NString& operator+=(const NString& other) { return Append(other); }
    NString& operator+=(const char* text) { return Append(text); }
    NString& operator+=(char c) { return Append(1, c); }
    // Appends `count` bytes of text (0: up to its NUL) with C escapes for
    // control characters, quotation marks and bytes above 127.
    NString& AppendEscaped(const char* text, int count = 0);

    int Length() const;
    int Size() const { return Length(); }
    int Capacity() const { return capacity_; }
    bool IsEmpty() const { return Length() == 0; }
    char& operator[](int position);
    const char& operator[](int position) const;
    const char* Chars(int position = 0) const;
    // Writable pointer into the buffer (Capacity() - position bytes before the
    // final NUL); the length is recounted on the next query.
    char* WritePtr(int position = 0);
    NString& Clear();
    NString& Resize(int n);

    int Find(const char* text, int position = 0) const;
    int Find(const NString& text, int position = 0) const { return Find(text.Chars(), position); }
    int FindChar(char c, int position = 0) const;
    bool CompareAt(const char* text, int position, int count = 0) const;

    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    template <std::derived_from<NString> S, typename... A>
    int Format(const S& format, A... args)
    {
        return Format(format.Chars(), args...);
    }
    int Scan(const char* format, ...) const __attribute__((format(scanf, 2, 3)));
    template <std::derived_from<NString> S, typename... A>
    int Scan(const S& format, A... args) const
    {
        return Scan(format.Chars(), args...);
    }

    NString& ToUpper();
    NString& ToLower();
    NString& Trim();
    NString& CompactBlanks();
    NString& Normalize();
    NString Reversed() const;
    bool HasLetter() const;
    int ClassifyValue(int* end = nullptr) const;

    // Reads a line of at most maximum - 1 characters up to `delimiter`.
    bool ReadLine(std::istream& in, int maximum, char delimiter = '\n');

    static bool IsWhite(char c);
    static bool IsLetter(char c);

private:
    // Replaces the contents with n bytes of src (which may lie in this buffer).
    void replace(const char* src, int32_t n);
    static int32_t capacityFor(int64_t n);
    void reserve(int32_t n);
    // Whether the buffer must be replaced to give `capacity`.
    bool mustReallocate(int32_t capacity) const;
    // Moves to a new zeroed buffer for `capacity` holding n bytes of src.
    void reallocate(int32_t capacity, const char* src, int32_t n);
    void appendBytes(const char* src, int32_t n);
    int formatV(const char* format, va_list args);
    int scanV(const char* format, va_list args) const;

    std::unique_ptr<char[]> text_;
    // Capacity() follows the text by the rule above; the buffer behind it
    // may be larger (allocated_ bytes), so that a string changing its length
    // step by step is not reallocated at each step.
    int32_t capacity_ = 0;
    int64_t allocated_ = 0;
    mutable int32_t length_ = 0;  // 0: recount on the next query
};

NString Token(const NString& text, int index, const NString& separators);

bool operator==(const NString& a, const NString& b);
bool operator==(const NString& a, const char* b);
inline bool operator==(const char* a, const NString& b) { return b == a; }
inline bool operator!=(const NString& a, const NString& b) { return !(a == b); }
inline bool operator!=(const NString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const NString& b) { return !(b == a); }

// Byte-wise and always case-exact; a null text compares false.
bool operator<(const NString& a, const NString& b);
bool operator<(const NString& a, const char* b);
bool operator<(const char* a, const NString& b);
bool operator>(const NString& a, const NString& b);
bool operator>(const NString& a, const char* b);
bool operator>(const char* a, const NString& b);
bool operator<=(const NString& a, const NString& b);
bool operator<=(const NString& a, const char* b);
bool operator<=(const char* a, const NString& b);
bool operator>=(const NString& a, const NString& b);
bool operator>=(const NString& a, const char* b);
bool operator>=(const char* a, const NString& b);

NString operator+(const NString& a, const NString& b);
NString operator+(const NString& a, const char* b);
NString operator+(const char* a, const NString& b);
NString operator+(const NString& a, char b);
NString operator+(char a, const NString& b);

std::ostream& operator<<(std::ostream& out, const NString& s);
// Reads one blank-delimited word and appends it.
std::istream& operator>>(std::istream& in, NString& s);
