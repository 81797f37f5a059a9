#pragma once
// Class and interface identifiers, compared byte by byte, and their registry
// text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

// The 16-byte comparison.
bool IsEqualGUID(const GUID& a, const GUID& b);
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }

namespace com {

// Braces, upper-case hexadecimal, 38 characters.
std::string GuidText(const GUID& guid);
// Reads that form (either case); nullopt for anything else.
std::optional<GUID> ParseGuid(std::string_view text);

}  // namespace com
