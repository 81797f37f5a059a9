/*
 * Fills the fixed-size text fields of the library's exceptions. Both constructors go through Set,
 * which hands the source to the base class and keeps its own cut copy beside the code, line,
 * stamps and message.
 */
#include "classlib/base/ncexception.h"

#include <cstring>

namespace {

constexpr const char kNoDate[] = "Compile date not set.";
constexpr const char kNoTime[] = "Compile time not set.";

void copyCut(char* field, int size, const char* text)
{
    if (text == nullptr) {
        field[0] = '\0';
        return;
    }
    // One byte is kept for the NUL: 300 characters for a 256-byte field leave 255.
    size_t n = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

NCException::NCException(const char* source, int line, int code)
{
    Set(code, source, line, kNoDate, kNoTime, nullptr);
}

NCException::NCException(int code, const char* source, int line, const char* date,
                         const char* time, const char* message)
{
    Set(code, source, line, date, time, message);
}

void NCException::Set(int code, const char* source, int line, const char* date,
                      const char* time, const char* message)
{
    SetSource(source, line);
    code_ = code;
    line_ = line;
    // The temporary string lives until the whole call ends, so its c_str() stays valid during the
    // copy.
    copyCut(source_, kSourceSize, source ? SourcePathFromRoot(source).c_str() : nullptr);
    copyCut(date_, kStampSize, date ? date : kNoDate);
    copyCut(time_, kStampSize, time ? time : kNoTime);
    copyCut(message_, kMessageSize, message);
}

std::string NCException::Describe() const
{
    if (message_[0] != '\0')
        return message_;
    return "error " + std::to_string(code_) + " raised in " + source_ + " line " + std::to_string(line_);
}
