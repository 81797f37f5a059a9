#pragma once
// What an input file itself knows about its RINEX header: antenna, marker,
// antenna height and the site occupations that become event records.

#include <memory>
#include <string>

#include "kestrova/convert/records.h"

namespace kestrova {

// True when the file was opened and its header taken; false when no reader
// recognises it or reading fails (what was set before the failure stays).
// A reader that refuses the file with a message of its own (a RINEX file of
// version 3 or later among them) leaves that message in `why` (when given);
// otherwise `why` is emptied. When the header was taken, `keep` (when given)
// receives the file's receiver, for the conversion to read it without
// building it again.
bool ReadInputHeader(PKestrovaOptions& options, const char* path, std::string* why = nullptr,
                     std::unique_ptr<NReceiver>* keep = nullptr);

}  // namespace kestrova
