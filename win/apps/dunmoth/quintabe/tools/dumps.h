#pragma once
// Plain-text views of schedule files and log groups for the developer tools
// `schedtool` and `groups`. The schedule view is also what the test's
// independent reader (testdata/schedule/sch.py dump) prints.

#include <filesystem>
#include <string>

#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/apps/dunmoth/quintabe/schedfile.h"

// The receiver type, count and every field of every session, one line per
// record; doubles as "%.17g", texts quoted with other bytes as \xNN.
std::string DumpSchedule(const ScheduleFileContents& schedule);

// Reads the file and writes it again into memory: true, with the bytes, when
// it is a valid schedule; false with the reason otherwise.
bool RoundTripSchedule(const std::filesystem::path& path, std::string* bytes, std::string* error);

// The current dialect's LOGGROUPS keys and names, one "key=name" line each.
std::string ListGroups(const VQuintabeGroupHelper& store);
// One group: its logs as the store reads them, then its site and position.
std::string ShowGroup(const VQuintabeGroupHelper& store, const char* name);
