/*
 * Holds the library's user-visible texts in a compiled-in table and hands them out as a resource
 * module. Code that needs a text passes Module() and the text's number to a loader or formatter;
 * the table itself stays private.
 */
#include "nerabell/core/strings.h"

namespace nerabell {

namespace {

// Numbers are unique and ascending. Entries named in TextId take their number from there; the rest
// are written out. Texts with %s or %0.0lf are format strings, whose conversions must match the
// arguments that callers pass. File filters are pairs of label and pattern, each part ended by a
// bar, with semicolons between several patterns of one pair. An ampersand marks the access key, as
// in Windows captions.
constexpr os::StringEntry kEntries[] = {
    {115, "KORBII/KORE Total Station"},
    {117, "KOR Files (*.kzr)|*.kzr|All Files (*.*)|*.*|"},
    {kTextDownloadingFile, "Downloading %s"},
    {kTextUploadingFile, "Uploading %s"},
    {259, "Loading Directory"},
    {kTextEstimate, "Total = %0.0lf Seconds.  Remaining = %0.0lf Seconds."},
    {kTextUploading, "Uploading"},
    {kTextDownloading, "Downloading"},
    {1003, "Warning"},
    {2599, "Unknown Error"},
    {kTextOk, "&Ok"},
    {3002, "Error opening port."},
    {3009, "Transfer aborted."},
    {3075, "Error receiving buffer"},
    {3080, "Error getting response"},
    {3081, "Comms data error"},
    {3095, "Name"},
    {3096, "Size"},
    {3097, "Type"},
    {3098, "Modified"},
    {3099, "Attributes"},
    {3126, "VANDREL Memory"},
    {3128, "VMX Files (*.vmx)|*.vmx|LIB Files (*.lib)|*.lib|All Files (*.*)|*.*|"},
    {kTextAllFilesFilter, "All Files (*.*)|*.*|"},
    {4132, "HLQ22-2300"},
    {4134, "HLQ22-2300 Files (*.hlq)|*.hlq|All Files (*.*)|*.*|"},
    {4167, "KOR6F"},
    {4168, "KOR5F/5W"},
    {4170, "KOR Files (*.kzr)|*.kzr|All Files (*.*)|*.*|"},
    {kTextCancel, "&Cancel"},
    {kTextRename, "Rename"},
    {kTextAppend, "Append"},
    {kTextOverwrite, "Overwrite"},
    {kTextYes, "Yes"},
    {kTextNo, "No"},
    {4502, "Corvale"},
    {4503, "Corvale Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4508, "HalvorJ"},
    {4509, "HalvorJ Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4510, "HalvorK Series"},
    {4511, "HalvorK Series Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4512, "ZEZ3-AV"},
    {4513, "VavUzod Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4514, "ZID4-AR"},
    {4515, "VavUzod Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4516, "Corvale Q"},
    {4517, "Corvale Q Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4526, "Pellion Receiver"},
    {4527, "Pellion Receiver Files (*.plq)|*.plq|All Files (*.*)|*.*|"},
    {4528, "Pellion Controller"},
    {4529, "Pellion Controller (*.sta, *.kin)|*.sta;*.kin;*.stx;*.kix|All Files (*.*)|*.*|"},
    {4717, "Devices"},
    {5007, "Overwrite %s?"},
    {5008, "Unknown Device"},
    {kTextNoDirectory, "No directory available"},
    {5011, "New Folder"},
    {5012, "Cannot create %s"},
    {5013, "Device is not connected"},
    {5014, "Confirm File Replace"},
    {kTextModuleFailure, "Failure in the Communications module"},
    {5026, "<Bad Name>"},
    {5028, "Device not found."},
    {5029, "Connection failed."},
    {5032, "HalvorE Series"},
    {5033, "HalvorE Series Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
};

}  // namespace

HINSTANCE Module()
{
    // Built on the first call and kept until the program ends, so the pointer handed out is the
    // same each time and is not to be freed.
    static const os::ResourceModule module{"Nerabell", kEntries};
    return &module;
}

}  // namespace nerabell
