#pragma once
// Wide strings of the COM-style interfaces: UTF-16 in char16_t (never
// wchar_t, which is 32 bits here). A BSTR points at the characters of a block
// that holds their byte count in the four bytes before them and a 0 after.
// Narrow texts on this side are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// A new BSTR with a copy of the zero-terminated text; nullptr for nullptr or
// when memory is short.
BSTR SysAllocString(LPCOLESTR text);
// `length` characters of `text` (zeros when text is nullptr) and a 0.
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
// Characters of the BSTR; 0 for nullptr.
uint32_t SysStringLen(BSTR text);

namespace com {

// The length of a zero-terminated wide text; 0 for nullptr.
size_t WideLength(LPCOLESTR text);
std::u16string_view WideView(LPCOLESTR text);  // empty for nullptr

// UTF-8 <-> UTF-16; invalid sequences become U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
inline std::string WideToUtf8(LPCOLESTR text) { return WideToUtf8(WideView(text)); }

BSTR AllocBstr(std::u16string_view text);
inline BSTR AllocBstrUtf8(std::string_view text) { return AllocBstr(Utf8ToWide(text)); }

// Owns one BSTR and frees it.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(BSTR owned) : text_(owned) {}
    static Bstr Copy(std::u16string_view text) { return Bstr(AllocBstr(text)); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
    Bstr& operator=(Bstr&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    ~Bstr() { SysFreeString(text_); }

    BSTR Get() const { return text_; }
    // For an out argument: frees what was held.
    BSTR* Out()
    {
        Reset();
        return &text_;
    }
    BSTR Detach()
    {
        BSTR t = text_;
        text_ = nullptr;
        return t;
    }
    void Reset(BSTR owned = nullptr)
    {
        SysFreeString(text_);
        text_ = owned;
    }
    std::u16string_view View() const { return WideView(text_); }
    std::string Utf8() const { return WideToUtf8(View()); }

private:
    BSTR text_ = nullptr;
};

}  // namespace com
