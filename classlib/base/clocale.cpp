/*
 * Switches the calling thread to one shared "C" locale around each vsnprintf or vsscanf call, then
 * puts its earlier locale back.
 */
#include "classlib/base/clocale.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

locale_t cLocale()
{
    // Built once, on the first call, and kept, since scopes in several threads may share it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

NCLocaleScope::NCLocaleScope() : previous_(uselocale(cLocale())) {}

NCLocaleScope::~NCLocaleScope() { uselocale(static_cast<locale_t>(previous_)); }

int iFormatC(char* buffer, size_t size, const char* format, va_list args)
{
    NCLocaleScope c;
    return vsnprintf(buffer, size, format, args);
}

int iScanC(const char* text, const char* format, va_list args)
{
    NCLocaleScope c;
    return vsscanf(text, format, args);
}
