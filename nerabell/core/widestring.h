#pragma once
// Comparisons and searches in zero-terminated wide strings, and the trim of
// a narrow one.

#include "platform/com/bstr.h"

namespace nerabell {

// Compares after folding only A-Z to a-z (null counts as empty): 0 when
// equal, 1 when the first differing character of `a` is the smaller, -1 when
// it is the greater (the reverse of the usual sign).
int WStrICmp(LPCOLESTR a, LPCOLESTR b);
// The first occurrence of `c` (the terminator for 0); nullptr when absent
// or for a null string.
const OLECHAR* WStrChr(LPCOLESTR text, OLECHAR c);
// The last occurrence; nullptr when absent or for a null string.
const OLECHAR* WStrRChr(LPCOLESTR text, OLECHAR c);
// Replaces the blanks at the end by zeros.
void TrimTrailingBlanks(char* text);

}  // namespace nerabell
