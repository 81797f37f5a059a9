#pragma once
// Name comparison without regard to case, as Windows matches profile
// sections and keys, registry names and file names. ASCII letters only: the
// stored bytes are never changed, so other bytes compare as they stand.

#include <string>
#include <string_view>

namespace os {

inline char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // From the end: key paths of one store share long beginnings.
    for (size_t i = a.size(); i-- > 0;)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

inline std::string FoldedCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldCase(c);
    return out;
}

}  // namespace os
