#pragma once
// The project's entries of the program's string table: the messages of the
// project file, the project title and the parameters dialog. The program's
// own table takes them in (ProjectStringEntries).

#include <span>
#include <string>

#include "platform/os/stringtable.h"

enum VProjectTextId : uint32_t {
    kTextCaption = 220,
    kTextNeedsNewerVersion = 2601,
    kTextCannotSave = 2603,
    kTextCannotLoad = 2605,
    kTextInvalidPoint = 2606,
    kTextLoadAdvice = 2609,
    kTextUnreadableComputation = 2610,
    kTextNewProject = 2701,
    kTextInvalidProjectFile = 2702,
    kTextCorruptedProjectFile = 2703,
    kTextNotEnoughMemoryProject = 2704,
    kTextAccessDenied = 2705,
    kTextOutOfDiskSpace = 2706,
    kTextCopyOf = 2707,
    kTextReadOnly = 2708,
    kTextSpanTooLong = 3100,
    kTextNoAlmanacForParameters = 3101,
    kTextEndBeforeStart = 3103,
};

std::span<const os::StringEntry> ProjectStringEntries();
const char* lpszProjectText(VProjectTextId id);
// The text with its one "%s" replaced by `argument`.
std::string sProjectText(VProjectTextId id, const std::string& argument);
