#include "halvork/core/ansi.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <stdexcept>
#include <type_traits>

namespace halvork {
namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("the C library cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at a character the target
    // lacks (in points at it), true at the end of the input.
    bool Run(char*& in, size_t& inLeft, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char chunk[256];
        while (inLeft > 0) {
            char* o = chunk;
            size_t oLeft = sizeof chunk;
            const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(chunk, static_cast<size_t>(o - chunk));
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

bool UndefinedIn1252(unsigned value) { return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D; }

// Windows-1252 is ASCII below 0x80, and nearly every key, section and value
// is ASCII: those are copied unit by unit, without opening a converter.
template <class To, class From>
bool CopyAscii(std::basic_string_view<From> text, std::basic_string<To>& out) {
    out.resize(text.size());
    const From* in = text.data();
    To* copy = out.data();
    for (size_t i = 0, n = text.size(); i < n; ++i) {
        if (static_cast<std::make_unsigned_t<From>>(in[i]) >= 0x80)
            return false;
        copy[i] = static_cast<To>(in[i]);
    }
    return true;
}

}  // namespace

// Opening a converter costs more than converting a name, so each direction
// has one for the process, used under a lock (thread-local ones would tie the
// loadable library's unloading to thread exit).
std::string WideToAnsi(std::u16string_view text) {
    if (text.size() > kMaxConvert)
        text = text.substr(0, kMaxConvert);
    if (std::string ascii; CopyAscii(text, ascii))
        return ascii;
    static std::mutex lock;
    static Converter converter("CP1252", "UTF-16LE");
    const std::lock_guard<std::mutex> hold(lock);
    std::string bytes;  // UTF-16LE, whatever the machine's byte order
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    std::string out;
    char* in = bytes.data();
    size_t left = bytes.size();
    while (!converter.Run(in, left, out)) {
        const unsigned unit = static_cast<unsigned char>(in[0]) | static_cast<unsigned char>(in[1]) << 8;
        size_t skip = 2;
        if (UndefinedIn1252(unit)) {
            out.push_back(static_cast<char>(unit));
        } else {
            out.push_back('?');
            const unsigned next = left >= 4 ? (static_cast<unsigned char>(in[2]) | static_cast<unsigned char>(in[3]) << 8) : 0;
            if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000)
                skip = 4;  // both halves of a pair are one character
        }
        in += skip;
        left -= skip;
    }
    return out;
}

void AssignAnsi(std::string& out, std::u16string_view text) {
    if (!CopyAscii(text.substr(0, std::min(text.size(), kMaxConvert)), out))
        out = WideToAnsi(text);
}

WideString AnsiToWide(std::string_view text) {
    if (text.size() > kMaxConvert)
        text = text.substr(0, kMaxConvert);
    if (WideString ascii; CopyAscii(text, ascii))
        return ascii;
    static std::mutex lock;
    static Converter converter("UTF-16LE", "CP1252");
    const std::lock_guard<std::mutex> hold(lock);
    std::string copy(text);
    std::string bytes;
    char* in = copy.data();
    size_t left = copy.size();
    while (!converter.Run(in, left, bytes)) {
        const unsigned char b = static_cast<unsigned char>(in[0]);
        bytes.push_back(static_cast<char>(UndefinedIn1252(b) ? b : '?'));
        bytes.push_back('\0');
        ++in;
        --left;
    }
    WideString out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    return out;
}

}  // namespace halvork
