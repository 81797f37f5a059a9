/*
 * Holds the user's texts as constants in three forms: finished messages and titles, labels that
 * end in a colon and a space for a value to follow, and printf formats. A format binds its
 * callers, whose arguments must match it in number, order and type, so a change to a conversion
 * here needs the same change at each use.
 */
#pragma once
// The texts the conversion shows the user.

namespace kestrova::messages {

inline constexpr const char* kDialogCaption = "Conversion to RINEX V2.11";
inline constexpr const char* kHeaderDialogTitle = "RINEX V2.11 File Header ";
inline constexpr const char* kOutputNameMissing = "A RINEX output filename must be provided.";
inline constexpr const char* kInputNameMissing = "An input observation filename must be provided.";
// Same wording as kInvalidInput but a constant of its own, so rewording one leaves the other as it
// is. The command line program prints this one when the header could not be taken.
inline constexpr const char* kInvalidInputHeader = "Invalid Input File";
// The list of file extensions stands in kInputIsText as well; a new one belongs in both to keep
// the advice alike.
inline constexpr const char* kRinexIsNoInput =
    "This is a RINEX file: the conversion makes RINEX from a receiver's own data files and does not read "
    "RINEX. Choose the receiver's data file instead (for example a .gps, .pdc, .plq, .dlk, .hlq or .qnt file).";
// Why no reader takes an input.
inline constexpr const char* kInputUnreadable = "The file cannot be read: ";
inline constexpr const char* kInputNotAFile = "This is not a file. Choose the data file the receiver recorded.";
inline constexpr const char* kInputEmpty =
    "The file is empty. Copy the data file from the receiver again, then convert it.";
inline constexpr const char* kInputIsText =
    "The file holds text, not a receiver's raw data. Choose the data file the receiver recorded (for "
    "example a .gps, .pdc, .plq, .dlk, .hlq or .qnt file).";
// For a file in which nothing was recognised, hence no number to fill in; the two texts after it
// report how many messages were found.
inline constexpr const char* kInputNoReceiverData =
    "No receiver data this program reads was found in the file: it is not a raw data file of a receiver "
    "kind the conversion knows. Choose the data file the receiver recorded.";
// The file's size and the whole messages before the cut are filled in.
inline constexpr const char* kInputCut =
    "The file was cut short: it ends after %lld bytes inside a receiver message, with %lld whole messages "
    "before and no observation epoch a reader could take. Copy the whole file from the receiver again.";
// The number of receiver messages is filled in.
inline constexpr const char* kInputNoEpochs =
    "The file holds %lld receiver messages but no observation epochs: there is nothing to convert. Choose "
    "a file recorded while the receiver tracked satellites.";
// From here to kWriteFailed the texts are short titles without a full stop or anything to fill in;
// details belong in a longer text such as kWriteFailedText.
inline constexpr const char* kNameConflict = "Input/Output File Conflict";
inline constexpr const char* kCannotOpenOutput = "Error Opening Output File(s)";
inline constexpr const char* kInvalidInput = "Invalid Input File";
inline constexpr const char* kCancelled = "Conversion Cancelled";
inline constexpr const char* kDiskFull = "Not Enough Disk Space";
inline constexpr const char* kWriteFailed = "Error Writing Output File";
// The file and the system's reason are filled in.
inline constexpr const char* kWriteFailedText =
    "%s could not be written: %s. No output of this conversion was put in place; the earlier files of "
    "these names, if any, are unchanged. Free disk space, raise the file size limit or choose another "
    "folder, then convert again.";
// This label and the three after it end in a space, so a value can be appended directly:
// kObservations with 120 reads "Observations: 120".
inline constexpr const char* kComplete = "RINEX conversion complete: ";
inline constexpr const char* kObservations = "Observations: ";
inline constexpr const char* kGpsOrbits = "GPS Orbits: ";
inline constexpr const char* kGloOrbits = "GLO Orbits: ";
// GPS and GLONASS orbits go to separate files, so either can be missing alone and each has its own
// text.
inline constexpr const char* kNoGpsOrbits = "No GPS orbits were found in the input: no GPS navigation file was written.";
inline constexpr const char* kNoGloOrbits = "No GLONASS orbits were found in the input: no GLONASS navigation file was written.";
// Takes a long through %ld, unlike the %lld of the input messages; an argument of another type is
// undefined behaviour even where the sizes agree.
inline constexpr const char* kGpsOrbitsLeftOut =
    "GPS orbits left out: %ld. The ephemeris file does not hold the rates of inclination and of right "
    "ascension, so positions from these orbits would be kilometres off; they were not written to the GPS "
    "navigation file. Use the receiver's own data file or a RINEX navigation file for the orbits.";
// Takes a C string, so a std::string must be passed through c_str().
inline constexpr const char* kOverwriteQuestion = "The file %s already exists. Do you want to overwrite it?";

}  // namespace kestrova::messages
