#pragma once
// The parsers of the receiver's two ASCII group logs, and the rover ports'
// NMEA set from their log count.

#include <string_view>

#include "halvork/link/receiver.h"

namespace halvork {

// "log groupcomconfiga": the ports' serial settings and interface modes.
bool ParseGroupComConfig(std::string_view reply, ISGroup* group);
// "log groupdefa": the group's definition and logs, then the mode, the
// ports' roles, formats and rates derived from them. `glonassSeen` says
// whether a log named GLONASS data.
bool ParseGroupDefinition(bool* glonassSeen, std::string_view reply, ISGroup* group);
// 1, 2 or 5 NMEA logs choose the port's set; another count is a message box.
void CheckNmeaLogCount(ComPortRoverSettings& port);

}  // namespace halvork
