#pragma once
// What an input file itself knows about its RINEX header: antenna, marker,
// antenna height and the site occupations that become event records.

#include "kestrova/convert/records.h"

namespace kestrova {

// True when the file was opened and its header taken; false when no reader
// recognises it or reading fails (what was set before the failure stays).
bool ReadInputHeader(PKestrovaOptions& options, const char* path);

}  // namespace kestrova
