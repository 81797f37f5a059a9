#pragma once
// The library's values in the per-user registry store, under
// "Software\Travek\ZuvEx32": the brand the main program sets, the port
// choice kept between showings and the help file's name.

#include <string>

namespace zuvex {

inline constexpr char kLibraryKey[] = "Software\\Travek\\ZuvEx32";

// "Brand Index": the leading number; anything but 1 (or nothing) is 0.
int ReadBrand();

struct PortChoice {
    int portIndex = 0;  // -1: infrared
    std::string irdaDeviceName;
};
// "Port Number" (missing or not a number: 0) and "IrDA Device Name".
PortChoice LoadPortSettings();
// False when the store could not be written.
bool SavePortSettings(const PortChoice& choice);
// "Help File", by default "trelvun.hlp".
std::string HelpFile();

}  // namespace zuvex
