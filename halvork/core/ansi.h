#pragma once
// The library's 8-bit texts (files and the receiver link) are Windows-1252;
// texts in memory are UTF-16. Conversions go through iconv, so the table is
// the C library's, not ours.

#include <string>
#include <string_view>

namespace halvork {

using WideString = std::u16string;

// At most this many bytes or characters are converted; the rest is dropped.
inline constexpr std::size_t kMaxConvert = 1024;

// A character Windows-1252 lacks becomes '?'. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) travel as the control
// characters of the same value, so every byte survives a round trip.
std::string WideToAnsi(std::u16string_view text);
WideString AnsiToWide(std::string_view text);
// WideToAnsi into out, reusing its room: a key named for each of the
// hundreds of values a group reads allocates nothing.
void AssignAnsi(std::string& out, std::u16string_view text);

// A null text gives the empty text.
inline WideString WideOrEmpty(const char16_t* text) { return text ? WideString(text) : WideString(); }

}  // namespace halvork
