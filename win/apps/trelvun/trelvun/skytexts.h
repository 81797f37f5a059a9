/*
 * Holds the shell's messages, file-dialog filters and registry key names as inline constants, so
 * they have one definition however many sources include them. A text with %s needs a matching
 * argument from its caller. A filter is a row of label and pattern pairs divided by bars.
 */
#pragma once
// The shell's own texts.

inline constexpr const char* kTextAlreadyOpen = "The project is already open";
inline constexpr const char* kTextSaveChanges = "The project has been modified.  Would you like to save it?";
inline constexpr const char* kTextCannotSaveUnderName =
    "Project cannot be save under current project file name.  Select another name for the project!";
inline constexpr const char* kTextProjectAlmanacOld = "The almanac attached to the project opened is more than 30 days old";
inline constexpr const char* kTextSelectedAlmanacOld = "The selected almanac is more than 30 days old";
// Takes two strings: the folder first, then the text in brackets.
inline constexpr const char* kTextCannotWriteFolder =
    "The project cannot be saved in the folder %s (%s).  Choose a folder you may write to.";
inline constexpr const char* kTextWarning = "Warning";
inline constexpr const char* kTextDoNotCheckAgain = "Do not perform this check again";
inline constexpr const char* kTextOpenAlmanac = "Open Almanac File";
inline constexpr const char* kTextAlmanacFormat = "This almanac appears to be stored using the %s format. Use this almanac?";
inline constexpr const char* kTextNotEnoughMemoryAlmanac =
    "There is not enough memory to create the new almanac. Try closing other applications before trying again";
inline constexpr const char* kTextProjectFilter = "Skyvane Project (*.OVB)|*.OVB";
// The leading bar lets it follow another filter: after kTextProjectFilter the whole reads as two
// pairs, the project files and all files.
inline constexpr const char* kTextAllFilesFilter = "|All Files (*.*)|*";
// The order counts, since a chosen type is known by its position from 1: YUMA is fifth, and moving
// a pair would shift the almanac code found for it.
inline constexpr const char* kTextAlmanacFilter =
    "Receiver files|*.rcv|U-files|u*.*|ZEZ3/ZID4 files|*.pdc|Tavarin Series files|*.tav|"
    "YUMA files|*.TXT;*.ALM;*.DAT;*.yuma|All files|*";
inline constexpr const char* kTextViewMissing = "This view is not part of this build of Orbelle yet.";
inline constexpr const char* kTextNoPoints = "There are no points in the current project";

// Per-user store.
inline constexpr const char* kProgramKey = "Software\\Travek\\Orbelle";
// Spells out kProgramKey again, so a change to that path must be made here too.
inline constexpr const char* kRecentKey = "Software\\Travek\\Orbelle\\RFHList";
// The recent projects are its values RFHL1 to RFHL5.
inline constexpr const char* kRecentValuePrefix = "RFHL";
