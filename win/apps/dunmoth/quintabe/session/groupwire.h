#pragma once
// The group commands that create a configuration on a receiver, and the
// group records a receiver lists them in, for both dialects.

#include <string>
#include <string_view>
#include <vector>

#include "win/apps/dunmoth/quintabe/schedblk.h"

namespace wire {

// The commands that create `block` on the receiver under `nameSent`, in
// order; false when a log is not in the dialect's log-name table.
bool ConfigurationCommands(const ScheduleInformationBlock& block, const std::string& nameSent, bool is,
                           std::vector<std::string>* out);
// A group record from the text after its first separator (',' plain, ';'
// IS): site, position and logs into `block`; false when a log name or
// trigger word is unknown (the logs are then empty).
bool ParseGroupRecord(std::string_view record, bool is, ScheduleInformationBlock* block);

}  // namespace wire
