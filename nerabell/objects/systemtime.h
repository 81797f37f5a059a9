#pragma once
// A broken-down time as the SYSTEMTIME the file objects answer with.

#include <ctime>

#include "nerabell/core/interfaces.h"

namespace nerabell {

inline SYSTEMTIME SystemTimeOf(const std::tm& tm, uint16_t milliseconds = 0)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    st.wDayOfWeek = static_cast<uint16_t>(tm.tm_wday);
    st.wDay = static_cast<uint16_t>(tm.tm_mday);
    st.wHour = static_cast<uint16_t>(tm.tm_hour);
    st.wMinute = static_cast<uint16_t>(tm.tm_min);
    st.wSecond = static_cast<uint16_t>(tm.tm_sec);
    st.wMilliseconds = milliseconds;
    return st;
}

}  // namespace nerabell
