#include "nerabell/core/strings.h"

namespace nerabell {

namespace {

constexpr os::StringEntry kEntries[] = {
    {kTextDownloadingFile, "Downloading %s"},
    {kTextUploadingFile, "Uploading %s"},
    {kTextEstimate, "Total = %0.0lf Seconds.  Remaining = %0.0lf Seconds."},
    {kTextUploading, "Uploading"},
    {kTextDownloading, "Downloading"},
    {kTextOk, "&Ok"},
    {kTextAllFilesFilter, "All Files (*.*)|*.*|"},
    {kTextCancel, "&Cancel"},
    {kTextRename, "Rename"},
    {kTextAppend, "Append"},
    {kTextOverwrite, "Overwrite"},
    {kTextYes, "Yes"},
    {kTextNo, "No"},
    {kTextNoDirectory, "No directory available"},
    {kTextModuleFailure, "Failure in the Communications module"},
};

}  // namespace

HINSTANCE Module()
{
    static const os::ResourceModule module{"Nerabell", kEntries};
    return &module;
}

}  // namespace nerabell
